// Starts the test build of the application under WebKitWebDriver and talks to its page.
import { spawn, type ChildProcess } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { Builder, type WebDriver } from "selenium-webdriver";
import { transportBundle } from "./transport-bundle.js";

const repoRoot = resolve(import.meta.dirname, "../../..");
export const binDir = process.env.MORFANTO_BIN_DIR ?? join(repoRoot, "build", "bin");
export const appBinary = join(binDir, "morfanto-e2e");

/** A failure thrown in the page, with the error's name and message as the page saw them. */
/**
 * Removes a folder the application used. Its web and network processes may still write into its
 * data folder for a moment after the application itself has ended, so a removal that finds a
 * folder refilled is tried again.
 */
export function removeAppFolder(folder: string): void {
  rmSync(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
}

export class PageError extends Error {
  constructor(
    readonly pageName: string,
    message: string,
  ) {
    super(message);
  }
}

function freePort(): Promise<number> {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => done(port));
    });
  });
}

async function until<T>(what: string, probe: () => Promise<T | undefined>, timeoutMs: number) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe().catch(() => undefined);
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

export class AppSession {
  private constructor(
    readonly driver: WebDriver,
    private readonly webDriverProcess: ChildProcess,
    readonly home: string,
  ) {}

  /** Starts WebKitWebDriver, which starts the app; waits for the page and loads the transport. */
  static async start(options: { home?: string; env?: Record<string, string> } = {}): Promise<AppSession> {
    // A given home lets a later session find what an earlier one saved.
    const home = options.home ?? mkdtempSync(join(tmpdir(), "morfanto-e2e-"));
    const port = await freePort();
    // The app inherits the driver's environment: its data folder is the test's own.
    const webDriverProcess = spawn("WebKitWebDriver", [`--port=${port}`], {
      stdio: ["ignore", "inherit", "inherit"],
      env: { ...process.env, XDG_DATA_HOME: join(home, "data"), NO_AT_BRIDGE: "1", ...options.env },
    });
    const server = `http://127.0.0.1:${port}`;
    await until(
      "WebKitWebDriver",
      async () => ((await fetch(`${server}/status`)).ok ? true : undefined),
      30_000,
    );
    const driver = await new Builder()
      .usingServer(server)
      .withCapabilities({
        browserName: "Morfanto",
        "webkitgtk:browserOptions": { binary: appBinary, args: [] },
      })
      .build();
    await driver.manage().setTimeouts({ script: 120_000 });
    const session = new AppSession(driver, webDriverProcess, home);
    await session.loadTransport();
    return session;
  }

  /** Waits for the app's page to be loaded, and loads the transport into it. */
  private async loadTransport(): Promise<void> {
    await until(
      "the page",
      async () =>
        (await this.driver.executeScript(
          "return document.readyState === 'complete' && location.protocol === 'morfanto:'",
        ))
          ? true
          : undefined,
      60_000,
    );
    await this.driver.executeScript(await transportBundle());
  }

  /** Reloads the page, which starts afresh, and loads the transport into the new one. */
  async reload(): Promise<void> {
    await this.driver.navigate().refresh();
    await this.loadTransport();
  }

  /**
   * Runs `body` as an async function in the page, with `t` the transport module and `args` the
   * given arguments; resolves with its value or rejects with a PageError.
   */
  async page<T>(body: string, ...args: unknown[]): Promise<T> {
    const script = `
      const done = arguments[arguments.length - 1];
      const args = Array.prototype.slice.call(arguments, 0, -1);
      (async (t, args) => { ${body} })(window.__transport, args).then(
        (value) => done({ ok: true, value: value === undefined ? null : value }),
        (e) => done({ ok: false, name: e && e.name, message: e && e.message !== undefined ? e.message : String(e) }));`;
    const result = (await this.driver.executeAsyncScript(script, ...args)) as
      | { ok: true; value: T }
      | { ok: false; name: string; message: string };
    if (!result.ok) throw new PageError(result.name, result.message);
    return result.value;
  }

  /** Calls a command with JSON arguments through the transport. */
  invoke<T>(name: string, args: Record<string, unknown> = {}): Promise<T> {
    return this.page<T>("return t.invoke(args[0], args[1]);", name, args);
  }

  /** Ends the session (closing the window) and the driver. */
  async quit(options: { keepHome?: boolean } = {}): Promise<void> {
    await this.driver.quit().catch(() => {});
    this.webDriverProcess.kill();
    if (!options.keepHome) removeAppFolder(this.home);
  }
}

export { until };
