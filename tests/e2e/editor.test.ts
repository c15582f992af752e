// The crop and trim editor in the real window: opened on a queued clip by a double click, a trim
// typed into its fields and applied, and the conversion that follows keeps only that stretch.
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

  await app.driver.actions().doubleClick(row).perform();
  const dialog = await until("the editor", async () => (await app.driver.findElements(By.css("[role='dialog']")))[0], 30_000);
  // The window plays the clip itself: its size reaches the editor, which then draws crops.
  await until("the video's size", async () =>
    (await app.page<boolean>("return document.querySelector('.ed-picture')?.style.width !== '';")) || undefined, 60_000);

  const [start, end] = await dialog.findElements(By.css("input.time"));
  await start.clear();
  await start.sendKeys("0:01.5", Key.ENTER);
  await end.clear();
  await end.sendKeys("0:04", Key.ENTER);
  expect(await dialog.findElement(By.xpath(".//*[starts-with(normalize-space(), 'Durata ')]")).getAttribute("textContent"))
    .toBe("Durata 0:02.5");
  await dialog.findElement(By.xpath(".//button[normalize-space()='Applica']")).click();
  expect(await app.page("return window.__morfanto.getState().items[0].settings;")).toMatchObject({ trimStart: 1.5, trimEnd: 4 });

  await row.findElement(By.css("button[title='Converti']")).click();
  const done = await until("the conversion to end", async () => {
    const job = await app.page<Job>("return window.__morfanto.getState().items[0].job ?? null;");
    return job && job.status !== "queued" && job.status !== "running" ? job : undefined;
  }, 300_000);
  expect(done).toMatchObject({ status: "done" });
  const seconds = duration(done!.outputs![0]);
  expect(seconds).toBeGreaterThan(2.3);
  expect(seconds).toBeLessThan(2.8);
}, 420_000);
