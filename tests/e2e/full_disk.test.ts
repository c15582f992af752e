// A conversion whose output a full disk cut, in the real window: ffmpeg 5.1 ends its HLS run
// with status 0 and says nothing, yet the row must fail naming the cut file, and no cut file may
// stay.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, type WebElement } from "selenium-webdriver";
import { afterEach, expect, it } from "vitest";
import { ffmpegWrapper } from "./support/ffmpeg_wrapper.js";
import { AppSession, until } from "./support/session.js";

const sessions: AppSession[] = [];

afterEach(async () => {
  for (const session of sessions.splice(0)) await session.quit();
});

const textOf = (element: WebElement) => element.getAttribute("textContent");

type Job = { status: string; error?: string } | undefined;

/**
 * An ffmpeg for the app's PATH: the real one, but a run writing a playlist gets a file-size limit
 * with SIGXFSZ ignored, so its writes past the limit fail as on a full disk.
 */
function fullDiskFfmpeg(folder: string, limit: number): string {
  return ffmpegWrapper(
    folder,
    `trap "" XFSZ
for arg in "$@"; do
  if [[ $arg == *.m3u8 ]]; then exec prlimit --fsize=${limit} -- "$real" "$@"; fi
done
exec "$real" "$@"
`,
  );
}

it("an HLS conversion cut by a full disk fails naming the cut segment and leaves none", async () => {
  const home = mkdtempSync(join(tmpdir(), "morfanto-e2e-"));
  const tools = fullDiskFfmpeg(home, 200_000);
  const app = await AppSession.start({ home, env: { PATH: `${tools}:${process.env.PATH}` } });
  sessions.push(app);
  const source = join(app.home, "rumore.mp4");
  execFileSync("ffmpeg", ["-hide_banner", "-v", "error", "-y", "-f", "lavfi", "-i",
    "testsrc2=size=320x240:rate=25:duration=2,noise=alls=100:allf=t", "-c:v", "libx264", "-preset", "ultrafast", source]);

  await app.page("await window.__morfanto.addFiles(args[0]);", [source]);
  const row = await until("the queue row", async () => (await app.driver.findElements(By.css(".queue .row")))[0], 60_000);
  await row.click();
  const presetSelect = await app.driver.findElement(By.css(".settings-panel select"));
  await presetSelect.findElement(By.css("option[value='hls']")).click();
  await row.findElement(By.css("button[title='Converti']")).click();
  const ended = await until("the conversion to end", async () => {
    const job = await app.page<Job>("return window.__morfanto.getState().items[0].job ?? null;");
    return job && job.status !== "queued" && job.status !== "running" ? job : undefined;
  }, 300_000);

  const folder = join(app.home, "rumore - HLS");
  const shown = `File incompleto: ${folder}/segment_000.ts (tagliato a 200000 byte)`;
  expect(ended).toMatchObject({ status: "error", error: shown });
  expect(await textOf(await row.findElement(By.css(".row-status .err")))).toBe(`Errore: ${shown}`);
  expect(readdirSync(folder)).toEqual([]);
}, 420_000);
