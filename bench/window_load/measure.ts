import { CpuHogs } from "../../tests/e2e/support/cpu_hogs.js";
import { AppSession } from "../../tests/e2e/support/session.js";

// Pairs of rounds, idle then busy (one loop per core), so both sides of a pair meet the same
// outside conditions; each round times this many calls one after the other.
const pairs = 5;
const callsPerRound = 200;

const percentile = (values: number[], p: number) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil((p / 100) * sorted.length) - 1)];
};
// The page's clock counts whole milliseconds: a p99 below one reads as one.
const p99 = (values: number[]) => Math.max(1, percentile(values, 99));
const summary = (values: number[]) =>
  `p50 ${percentile(values, 50).toFixed(0)} ms, p99 ${percentile(values, 99).toFixed(0)} ms, ` +
  `max ${Math.max(...values).toFixed(0)} ms (${values.length} calls)`;

it("measures a small command's round trip, busy against idle", async () => {
  const app = await AppSession.start();
  const hogs: CpuHogs[] = [];
  try {
    // The window as it is while a job runs: the sidebar shows the job's activity dot.
    await app.page(`window.__morfanto.setState({ toolJobs: [{ id: "merge:bench", type: "merge",
      label: "bench", job: { id: "merge:bench", status: "running", progress: 0.5 } }] });`);
    const round = () =>
      app.page<number[]>(
        `const times = [];
         for (let i = 0; i < args[0]; i++) {
           const start = performance.now();
           await t.invoke("fs_exists", { path: args[1] });
           times.push(performance.now() - start);
         }
         return times;`,
        callsPerRound,
        app.home,
      );
    await round(); // warm-up
    const idle: number[] = [];
    const busy: number[] = [];
    const pairRatios: number[] = [];
    let cores = 0;
    for (let pair = 0; pair < pairs; pair++) {
      const quiet = await round();
      const loops = CpuHogs.start();
      hogs.push(loops);
      cores = loops.count;
      const loaded = await round();
      await loops.stop();
      idle.push(...quiet);
      busy.push(...loaded);
      pairRatios.push(p99(loaded) / p99(quiet));
    }
    pairRatios.sort((a, b) => a - b);
    console.log(`small command round trip (fs_exists) through the window, activity dot shown`);
    console.log(`  idle machine:    ${summary(idle)}`);
    console.log(`  ${cores} busy loops:    ${summary(busy)}`);
    console.log(`  p99 busy / idle: ${(p99(busy) / p99(idle)).toFixed(2)}x over all calls (goal <= 5x); ` +
      `per pair min ${pairRatios[0].toFixed(2)}x, median ${percentile(pairRatios, 50).toFixed(2)}x, ` +
      `max ${pairRatios.at(-1)!.toFixed(2)}x`);
  } finally {
    for (const loops of hogs) await loops.stop();
    await app.quit();
  }
});
