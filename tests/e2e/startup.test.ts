// The shipped executable: how it fails to start, how it ends, and that it carries no test hooks.
import { spawn, spawnSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { expect, it } from "vitest";
import { binDir, until } from "./support/session.js";
import { parentOf, pidsWith } from "./support/processes.js";

const shipped = join(binDir, "morfanto");

it("without a display ends with status 101 and the start-up message", () => {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const run = spawnSync(shipped, [], { env, encoding: "utf8", timeout: 60_000 });
  expect(run.status).toBe(101);
  expect(run.stderr).toMatch(/^errore all'avvio di Morfanto: \S/m);
});

it("runs in the window until SIGTERM, then ends with status 0", async () => {
  const child = spawn(shipped, [], { stdio: ["ignore", "ignore", "pipe"], env: { ...process.env, NO_AT_BRIDGE: "1" } });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const ended = new Promise<number | null>((done) => child.on("exit", (code) => done(code)));
  let exitCode: number | null | undefined;
  void ended.then((code) => (exitCode = code));
  // The page's web process is started once the window is up and the exit handling installed.
  const state = await until(
    "the web process",
    async () => {
      if (exitCode !== undefined) return "ended";
      return pidsWith("WebKitWebProcess").some((pid) => parentOf(pid) === child.pid)
        ? "started"
        : undefined;
    },
    60_000,
  );
  expect(state, stderr).toBe("started");
  child.kill("SIGTERM");
  expect(await ended).toBe(0);
});

it("carries neither automation nor test commands", () => {
  const image = readFileSync(shipped);
  expect(image.includes("e2e_burst")).toBe(false);
  expect(image.includes("automation-started")).toBe(false);
  expect(readFileSync(join(binDir, "morfanto-e2e")).includes("e2e_burst")).toBe(true);
});
