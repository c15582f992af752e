import { mkdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { AppSession } from "../../tests/e2e/support/session.js";

const median = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const mb = 1024 * 1024;
const lines: string[] = [];
const report = (line: string) => {
  lines.push(line);
  console.log(line);
};

it("measures the shell", async () => {
  // Start-up: from the process's start to the page's first load, several fresh starts.
  const startups: number[] = [];
  for (let i = 0; i < 5; i++) {
    const session = await AppSession.start();
    startups.push((await session.invoke<{ pageLoadedMs: number }>("e2e_startup")).pageLoadedMs);
    await session.quit();
  }
  report(`start-up to page loaded: median ${median(startups).toFixed(0)} ms ` +
         `(runs: ${startups.map((v) => v.toFixed(0)).join(", ")})`);

  const app = await AppSession.start();
  try {
    // Round trip of a small inline command, in batches (the page's clock has 1 ms resolution).
    const batches = await app.page<number[]>(`
      const means = [];
      for (let i = 0; i < 100; i++) await t.invoke("kill_process", { id: "bench-warm" });
      for (let b = 0; b < 20; b++) {
        const start = performance.now();
        for (let i = 0; i < 100; i++) await t.invoke("kill_process", { id: "bench-" + b });
        means.push((performance.now() - start) / 100);
      }
      return means;`);
    report(`small command round trip (kill_process): median ${median(batches).toFixed(3)} ms ` +
           `(20 batches of 100 calls)`);

    const folder = join(app.home, "bench");
    mkdirSync(folder, { recursive: true });
    const size = 20 * mb;
    const timings = await app.page<Record<string, number[]>>(
      `const size = args[0], path = args[1];
       const bytes = new Uint8Array(size).map((_, i) => i & 255);
       const header = { "x-path": encodeURIComponent(path) };
       const time = async (f) => { const s = performance.now(); await f(); return performance.now() - s; };
       const out = { write: [], read: [], sink: [], source: [] };
       for (let i = 0; i < 3; i++) {
         out.write.push(await time(() => t.invokeRaw("fs_write_bytes", bytes, header)));
         out.read.push(await time(async () => {
           const back = await t.invoke("fs_read_bytes", { path });
           if (back.length !== size) throw new Error("short read " + back.length);
         }));
         out.sink.push(await time(() => t.invokeRaw("e2e_sink", bytes)));
         out.source.push(await time(() => t.invoke("e2e_bytes", { size })));
       }
       return out;`,
      size,
      join(folder, "venti mega.bin"),
    );
    const rate = (ms: number[]) => `${(size / mb / (median(ms) / 1000)).toFixed(1)} MiB/s ` +
      `(median of ${ms.map((v) => v.toFixed(0)).join(", ")} ms)`;
    report(`20 MiB raw write (fs_write_bytes): ${rate(timings.write)}`);
    report(`20 MiB read (fs_read_bytes): ${rate(timings.read)}`);
    report(`20 MiB raw body, transport only (e2e_sink): ${rate(timings.sink)}`);
    report(`20 MiB bytes answer, transport only (e2e_bytes): ${rate(timings.source)}`);
    rmSync(folder, { recursive: true, force: true });
  } finally {
    await app.quit();
  }
});
