// The crop and trim editor in the real window: opened on a queued clip from its row, a trim
// set with its keys and applied, and the conversion that follows keeps only that stretch.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { afterEach, expect, it } from "vitest";
import { AppSession, until } from "./support/session.js";

const sessions: AppSession[] = [];

afterEach(async () => {
  for (const session of sessions.splice(0)) await session.quit();
});

function ffmpeg(args: string[]): void {
  execFileSync("ffmpeg", ["-hide_banner", "-v", "error", "-y", ...args]);
}

function duration(path: string): number {
  const text = execFileSync("ffprobe", ["-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", path], {
    encoding: "utf8",
  });
  return Number(text.trim());
}

type Job = { status: string; outputs?: string[]; error?: string } | undefined;

it("a trim set in the editor reaches the conversion: the output lasts the trimmed length", async () => {
  const app = await AppSession.start();
  sessions.push(app);
  const source = join(app.home, "escursione.mp4");
  ffmpeg(["-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=6", "-f", "lavfi", "-i",
    "sine=frequency=440:sample_rate=48000:duration=6", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
    "-c:a", "aac", source]);
  await app.page("await window.__morfanto.addFiles(args[0]);", [source]);
  const row = await until("the queue row", async () => (await app.driver.findElements(By.css(".queue .row")))[0], 60_000);
  await until("the probe", async () =>
    (await app.page<number | null>("return window.__morfanto.getState().items[0].info?.duration ?? null;")) ?? undefined, 60_000);

  await row.findElement(By.css("button[title='Editor: taglio e ritaglio']")).click();
  const dialog = await until("the editor", async () => (await app.driver.findElements(By.css("[role='dialog']")))[0], 30_000);
  // The window plays the clip itself: its size reaches the editor, which then draws crops.
  await until("the video's size", async () =>
    (await app.page<boolean>("return document.querySelector('.ed-picture')?.style.width !== '';")) || undefined, 60_000);

  // The editor's keys: Shift+Right moves the playhead a second, I and O set the points there.
  const keys = app.driver.actions();
  keys.keyDown(Key.SHIFT).sendKeys(Key.ARROW_RIGHT).keyUp(Key.SHIFT).sendKeys("i");
  for (let n = 0; n < 3; n++) keys.keyDown(Key.SHIFT).sendKeys(Key.ARROW_RIGHT).keyUp(Key.SHIFT);
  await keys.sendKeys("o").perform();
  expect(await dialog.findElement(By.xpath(".//*[starts-with(normalize-space(), 'Durata ')]")).getAttribute("textContent"))
    .toBe("Durata 0:03.0");
  await dialog.findElement(By.xpath(".//button[normalize-space()='Applica']")).click();
  expect(await app.page("return window.__morfanto.getState().items[0].settings;")).toMatchObject({ trimStart: 1, trimEnd: 4 });

  await row.findElement(By.css("button[title='Converti']")).click();
  const done = await until("the conversion to end", async () => {
    const job = await app.page<Job>("return window.__morfanto.getState().items[0].job ?? null;");
    return job && job.status !== "queued" && job.status !== "running" ? job : undefined;
  }, 300_000);
  expect(done).toMatchObject({ status: "done" });
  const seconds = duration(done!.outputs![0]);
  expect(seconds).toBeGreaterThan(2.8);
  expect(seconds).toBeLessThan(3.3);
}, 420_000);
