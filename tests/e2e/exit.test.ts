// The exit event: closing the window, or SIGTERM, SIGINT or SIGHUP, kills the children still
// registered and ends the process. SIGKILL gives the app no say: the kernel ends its children.
import { afterEach, expect, it } from "vitest";
import { AppSession, until } from "./support/session.js";
import { isAlive, parentOf, pidsWith } from "./support/processes.js";

let app: AppSession | undefined;
const started: number[] = [];
afterEach(async () => {
  await app?.quit();
  app = undefined;
  // A child the app failed to kill must not outlive the test.
  for (const pid of started.splice(0)) if (isAlive(pid)) process.kill(pid, "SIGKILL");
});

// Starts a long ffmpeg run through the process runner (not awaited) and finds it and the app.
// It writes nothing while it runs, so the end of its pipes alone would not end it. The script
// call itself fails once the app is gone, which is what these tests make happen.
async function startLongFfmpeg(session: AppSession, marker: string) {
  session
    .page(
      `t.invoke("e2e_run", { id: args[0], program: "ffmpeg", args: args[1] }).catch(() => {});`,
      marker,
      ["-nostdin", "-nostats", "-loglevel", "error", "-re", "-f", "lavfi", "-i", "anullsrc",
       "-t", "600", "-metadata", `comment=${marker}`, "-f", "null", "-"],
    )
    .catch(() => {});
  const [ffmpeg] = await until(
    "ffmpeg to start",
    async () => {
      const pids = pidsWith(marker).filter((pid) => parentOf(pid) !== undefined);
      const child = pids.filter((pid) => pidsWith("morfanto-e2e").includes(parentOf(pid)!));
      return child.length === 1 ? child : undefined;
    },
    60_000,
  );
  started.push(ffmpeg);
  return { ffmpeg, app: parentOf(ffmpeg)! };
}

it("closing the window kills a running ffmpeg child and ends the app", async () => {
  app = await AppSession.start();
  const marker = `morfanto-exit-${process.pid}-${Date.now()}-close`;
  const pids = await startLongFfmpeg(app, marker);
  expect(isAlive(pids.ffmpeg)).toBe(true);
  await app.driver.close();
  await until("ffmpeg to be gone", async () => (isAlive(pids.ffmpeg) ? undefined : true), 60_000);
  await until("the app to end", async () => (isAlive(pids.app) ? undefined : true), 60_000);
});

it.each(["SIGTERM", "SIGINT", "SIGHUP", "SIGKILL"] as const)(
  "%s kills a running ffmpeg child and ends the app",
  async (signal) => {
    app = await AppSession.start();
    const marker = `morfanto-exit-${process.pid}-${Date.now()}-${signal}`;
    const pids = await startLongFfmpeg(app, marker);
    process.kill(pids.app, signal);
    await until("ffmpeg to be gone", async () => (isAlive(pids.ffmpeg) ? undefined : true), 60_000);
    await until("the app to end", async () => (isAlive(pids.app) ? undefined : true), 60_000);
  },
);
