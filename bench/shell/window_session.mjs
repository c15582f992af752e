// One whole session with a window under WebKitWebDriver, the unit bench/shell/run.sh times for
// both sides: start the window, wait until its page has loaded, make `trips` small command round
// trips from the page (fetch POSTs to /ipc/kill_process, one after another, as the transport
// sends them), close the window and end the driver. Exit status 0 only when all of it worked.
//   node window_session.mjs <binary> <browser name> <trips> [binary's arguments...]
import { spawn } from "node:child_process";
import { once } from "node:events";
import { createRequire } from "node:module";
import { createServer } from "node:net";

const require = createRequire(new URL("../../tests/e2e/package.json", import.meta.url));
const { Builder } = require("selenium-webdriver");

const [binary, browserName, tripsText, ...args] = process.argv.slice(2);
const trips = Number(tripsText);
if (!binary || !browserName || !Number.isInteger(trips) || trips < 0) {
  console.error("usage: node window_session.mjs <binary> <browser name> <trips> [arguments...]");
  process.exit(2);
}
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

async function freePort() {
  const server = createServer();
  server.listen(0, "127.0.0.1");
  await once(server, "listening");
  const { port } = server.address();
  server.close();
  await once(server, "close");
  return port;
}

// Polls `probe` until it gives a truthy value.
async function until(what, probe, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    if (await probe().catch(() => false)) return;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(20);
  }
}

const port = await freePort();
const webDriver = spawn("WebKitWebDriver", [`--port=${port}`], {
  stdio: ["ignore", "ignore", "inherit"],
});
const ended = once(webDriver, "exit");
let driver;
try {
  const server = `http://127.0.0.1:${port}`;
  await until("WebKitWebDriver", async () => (await fetch(`${server}/status`)).ok, 30_000);
  driver = await new Builder()
    .usingServer(server)
    .withCapabilities({ browserName, "webkitgtk:browserOptions": { binary, args } })
    .build();
  await driver.manage().setTimeouts({ script: 600_000 });
  await until(
    "the page",
    () =>
      driver.executeScript(
        "return document.readyState === 'complete' && location.protocol === 'morfanto:'",
      ),
    60_000,
  );
  if (trips > 0) {
    const made = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       (async (trips) => {
         for (let i = 0; i < trips; i++) {
           const response = await fetch("/ipc/kill_process", {
             method: "POST",
             headers: { "Content-Type": "application/json" },
             body: JSON.stringify({ id: "bench-window" }),
           });
           const text = await response.text();
           if (!response.ok) throw new Error(text);
         }
         return trips;
       })(arguments[0]).then(done, (e) => done(String(e)));`,
      trips,
    );
    if (made !== trips) throw new Error(`round trips failed: ${made}`);
  }
} finally {
  if (driver) await driver.quit().catch(() => {});
  webDriver.kill();
  await ended;
}
