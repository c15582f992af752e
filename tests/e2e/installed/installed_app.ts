// The application as installed: started by its desktop entry's command, its window carries the
// class the entry names; from the installed folder its page loads and a command that runs one of
// the programs beside it answers. MORFANTO_INSTALL_PREFIX is the install tree; MORFANTO_BIN_DIR
// its lib/morfanto, where the test build sits beside the installed programs.
import { spawn, spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, realpathSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { afterEach, expect, it } from "vitest";
import { AppSession, binDir, removeAppFolder, until } from "../support/session.js";
import { parentOf, pidsWith } from "../support/processes.js";

const prefix = process.env.MORFANTO_INSTALL_PREFIX ?? "";
const identifier = process.env.MORFANTO_IDENTIFIER ?? "";

function desktopEntry(): Map<string, string> {
  const text = readFileSync(join(prefix, "share/applications", `${identifier}.desktop`), "utf8");
  return new Map(
    text
      .split("\n")
      .filter((line) => /^[A-Za-z]+=/.test(line))
      .map((line) => [line.slice(0, line.indexOf("=")), line.slice(line.indexOf("=") + 1)]),
  );
}

/** The WM_CLASS of the one shown window with this title (GTK's hidden leader window aside). */
function shownWindowClass(title: string): string | undefined {
  const tree = spawnSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" }).stdout ?? "";
  const shown = tree
    .split("\n")
    .filter((line) => line.includes(`"${title}":`))
    .map((line) => line.trim().split(" ")[0])
    .filter((id) =>
      /Map State: IsViewable/.test(spawnSync("xwininfo", ["-id", id], { encoding: "utf8" }).stdout ?? ""),
    );
  if (shown.length !== 1) return undefined;
  return spawnSync("xprop", ["-id", shown[0], "WM_CLASS"], { encoding: "utf8" }).stdout.trim();
}

let app: AppSession | undefined;
const folders: string[] = [];
afterEach(async () => {
  await app?.quit();
  app = undefined;
  for (const folder of folders.splice(0)) removeAppFolder(folder);
});

it("the desktop entry's command starts the installed application, whose window has the entry's class", async () => {
  expect(prefix).not.toBe("");
  const entry = desktopEntry();
  const home = mkdtempSync(join(tmpdir(), "morfanto-installed-"));
  folders.push(home);
  const child = spawn(entry.get("Exec") ?? "", [], {
    stdio: ["ignore", "ignore", "pipe"],
    env: {
      ...process.env,
      PATH: `${join(prefix, "bin")}:${process.env.PATH}`,
      XDG_DATA_HOME: join(home, "data"),
      NO_AT_BRIDGE: "1",
    },
  });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const ended = new Promise<number | null>((done) => child.on("exit", (code) => done(code)));
  let exitCode: number | null | undefined;
  void ended.then((code) => (exitCode = code));
  try {
    // The launcher leads to the installed executable itself.
    expect(realpathSync(`/proc/${child.pid}/exe`)).toBe(
      realpathSync(join(prefix, "lib/morfanto/morfanto")),
    );
    const windowClass = await until(
      "the window",
      async () => (exitCode !== undefined ? `ended: ${stderr}` : shownWindowClass("Morfanto")),
      60_000,
    );
    // X11 matches the instance name to the entry's name and the class to StartupWMClass.
    expect(windowClass).toBe(
      `WM_CLASS(STRING) = "${identifier}", "${entry.get("StartupWMClass")}"`,
    );
    await until(
      "the web process",
      async () =>
        pidsWith("WebKitWebProcess").some((pid) => parentOf(pid) === child.pid) ? true : undefined,
      60_000,
    );
  } finally {
    child.kill("SIGTERM");
  }
  expect(await ended, stderr).toBe(0);
});

it("from the installed folder, the page loads and ocr answers through the morfanto-ocr beside it", async () => {
  expect(binDir).toBe(join(prefix, "lib/morfanto"));
  const folder = mkdtempSync(join(tmpdir(), "morfanto-installed-ocr-"));
  folders.push(folder);
  const image = join(folder, "pagina.png");
  const drawn = spawnSync("/usr/bin/convert", [
    "-size", "900x160", "xc:white", "-fill", "black",
    "-font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "-pointsize", "56",
    "-annotate", "+30+105", "Morfanto installato", image,
  ]);
  expect(drawn.status, String(drawn.stderr)).toBe(0);

  // AppSession starts the test build in binDir and waits for its page to load.
  app = await AppSession.start();
  const text = await app.invoke<string>("ocr", { path: image, languages: ["ita"] });
  expect(text).toMatch(/Morfanto installato/);
});
