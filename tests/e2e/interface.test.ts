// The interface in the real window: the shell with its sidebar, settings that survive a restart,
// and files probed into the store.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { afterEach, expect, it } from "vitest";
import { AppSession, until } from "./support/session.js";

const sessions: AppSession[] = [];
const homes: string[] = [];

afterEach(async () => {
  for (const session of sessions.splice(0)) await session.quit();
  for (const home of homes.splice(0)) rmSync(home, { recursive: true, force: true });
});

async function start(home?: string): Promise<AppSession> {
  const session = await AppSession.start({ home });
  sessions.push(session);
  return session;
}

async function navLabels(app: AppSession): Promise<string[]> {
  const navs = await app.driver.findElements(By.css(".sidebar .nav"));
  return Promise.all(navs.map((nav) => nav.getText()));
}

it("starts into the shell with its sidebar and the Convert view", async () => {
  const app = await start();
  await until("the sidebar", async () => ((await navLabels(app)).length === 12 ? true : undefined), 60_000);
  expect(await navLabels(app)).toEqual([
    "Converti", "Unisci", "Dividi", "Estrai tracce", "Slideshow", "Analisi audio", "Preset → LUT",
    "Trascrivi", "Testo da immagine", "Testo → voce", "PDF → immagini", "Impostazioni",
  ]);
  expect(await app.driver.findElement(By.css(".brand")).getText()).toBe("Morfanto");
  expect(await app.driver.findElement(By.css(".nav.active")).getText()).toBe("Converti");
  const background = await app.page<string>("return getComputedStyle(document.body).backgroundColor;");
  expect(background).toBe("rgb(15, 16, 19)");
  if (process.env.MORFANTO_SCREENSHOTS) {
    writeFileSync(join(process.env.MORFANTO_SCREENSHOTS, "convert.png"), await app.driver.takeScreenshot(), "base64");
  }
});

it("saves a setting changed in the settings view and reads it back after a restart", async () => {
  const home = mkdtempSync(join(tmpdir(), "morfanto-e2e-settings-"));
  homes.push(home);
  const first = await start(home);
  await until("the sidebar", async () => ((await navLabels(first)).length === 12 ? true : undefined), 60_000);
  await first.driver.findElement(By.xpath("//button[contains(@class,'nav')][normalize-space()='Impostazioni']")).click();
  // Capabilities are detected with the real ffmpeg: the system lines fill in.
  const lines = await until("the system lines", async () => {
    const items = await first.driver.findElements(By.css(".sysinfo li"));
    const texts = await Promise.all(items.map((item) => item.getText()));
    return texts.length === 4 && !texts[0].startsWith("Rilevamento") ? texts : undefined;
  }, 120_000);
  expect(lines[0]).toMatch(/^ffmpeg version /);
  expect(lines[2]).toMatch(/^AV1: /);
  if (process.env.MORFANTO_SCREENSHOTS) {
    writeFileSync(join(process.env.MORFANTO_SCREENSHOTS, "settings.png"), await first.driver.takeScreenshot(), "base64");
  }

  const input = await first.driver.findElement(By.css(".tool-form input[type=number]"));
  expect(await input.getAttribute("value")).toBe("2");
  await input.sendKeys(Key.ARROW_UP, Key.ARROW_UP, Key.ARROW_UP);
  const dataDir = await first.invoke<string>("data_dir");
  const settingsFile = join(dataDir, "impostazioni.json");
  const saved = await until("the settings file", async () => {
    if (!existsSync(settingsFile)) return undefined;
    const text = readFileSync(settingsFile, "utf8");
    return JSON.parse(text).concurrency === 5 ? text : undefined;
  }, 30_000);
  expect(JSON.parse(saved)).toEqual({
    outputDir: null,
    concurrency: 5,
    autoStart: false,
    favorites: ["mp4-h264", "mp4-hevc", "mp3", "img-jpg", "gif", "m4a-aac"],
    newPreset: "auto",
    lutSample: null,
  });
  expect(saved.endsWith("}")).toBe(true);
  await first.quit({ keepHome: true });
  sessions.splice(sessions.indexOf(first), 1);

  const second = await start(home);
  const concurrency = await until("the settings read back", async () => {
    const value = await second.page<number>("return window.__morfanto.getState().concurrency;");
    return value === 5 ? value : undefined;
  }, 60_000);
  expect(concurrency).toBe(5);
  await second.driver.findElement(By.xpath("//button[contains(@class,'nav')][normalize-space()='Impostazioni']")).click();
  const shown = await second.driver.findElement(By.css(".tool-form input[type=number]"));
  expect(await shown.getAttribute("value")).toBe("5");
});

it("probes files given to window.__morfanto.addFiles into the store", async () => {
  const app = await start();
  const video = join(app.home, "prova video.mp4");
  const voice = join(app.home, "solo voce.mp4");
  const ffmpeg = (args: string[]) => execFileSync("ffmpeg", ["-hide_banner", "-v", "error", "-y", ...args]);
  ffmpeg(["-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", video]);
  ffmpeg(["-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", "aac", voice]);

  type Item = { path: string; settings: { presetId: string }; info?: Record<string, unknown> & { streams: Record<string, unknown>[] } };
  const items = await app.page<Item[]>(
    "await window.__morfanto.addFiles(args[0]); return window.__morfanto.getState().items;",
    [video, voice],
  );
  expect(items.map((item) => item.path)).toEqual([video, voice]);
  const [clip, speech] = items;
  expect(clip.info).toMatchObject({ name: "prova video.mp4", kind: "video", width: 160, height: 120 });
  expect(clip.info!.size).toBeGreaterThan(0);
  expect(clip.info!.duration).toBeGreaterThan(1.9);
  expect(clip.info!.duration).toBeLessThan(2.2);
  expect(clip.info!.streams).toMatchObject([
    { index: 0, type: "video", codec: "h264", width: 160, height: 120, fps: 25, isCover: false },
    { index: 1, type: "audio", codec: "aac", channels: 1, sampleRate: 44100, isCover: false },
  ]);
  expect(clip.info!.error).toBeUndefined();
  expect(clip.settings.presetId).toBe("mp4-h264");
  // An MP4 holding only audio is audio once probed, and gets the default audio preset.
  expect(speech.info).toMatchObject({ kind: "audio", streams: [{ type: "audio", codec: "aac" }] });
  expect(speech.settings.presetId).toBe("mp3");
});
