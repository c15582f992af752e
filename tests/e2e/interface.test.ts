// The interface in the real window: the shell with its sidebar, settings that survive a restart,
// the concurrency field edited with keys, files probed into the store, and labels that stay whole
// at the smallest window size.
import { execFileSync } from "node:child_process";
import { copyFileSync, existsSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, Key } from "selenium-webdriver";
import { afterEach, expect, it } from "vitest";
import { AppSession, removeAppFolder, until } from "./support/session.js";

const sessions: AppSession[] = [];
const homes: string[] = [];

afterEach(async () => {
  for (const session of sessions.splice(0)) await session.quit();
  for (const home of homes.splice(0)) removeAppFolder(home);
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

it("the concurrency field shows what is typed and, once left, the value in use", async () => {
  const app = await start();
  await until("the sidebar", async () => ((await navLabels(app)).length === 12 ? true : undefined), 60_000);
  await app.driver.findElement(By.xpath("//button[contains(@class,'nav')][normalize-space()='Impostazioni']")).click();
  const input = await app.driver.findElement(By.css(".tool-form input[type=number]"));
  const stored = () => app.page<number>("return window.__morfanto.getState().concurrency;");
  const shown = () => input.getAttribute("value");
  expect(await shown()).toBe("2");

  // Each row: the keys typed, what the field then shows and what is stored, and both once left.
  const rows: [string[], string, number, string, number][] = [
    [[Key.BACK_SPACE, "1"], "1", 1, "1", 1],
    [[Key.BACK_SPACE], "", 2, "2", 2],
    [[Key.BACK_SPACE, "9"], "9", 8, "8", 8],
  ];
  for (const [keys, typed, storedWhileTyping, left, storedAfter] of rows) {
    await input.sendKeys(...keys);
    expect([await shown(), await stored()]).toEqual([typed, storedWhileTyping]);
    await input.sendKeys(Key.TAB);
    expect([await shown(), await stored()]).toEqual([left, storedAfter]);
  }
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

it("at the smallest window size no label is cut: the Convert view's rows and bar, a tool job's error", async () => {
  const app = await start();
  const clip = join(app.home, "gita.mp4");
  execFileSync("ffmpeg", ["-hide_banner", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1",
    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip]);
  const copy = join(app.home, "gita (copia).mp4");
  copyFileSync(clip, copy);
  // A long preset name with trim, crop and rotation beside it; a finished row, so that the bar
  // shows "Rimuovi completati".
  await app.page(
    `await window.__morfanto.addFiles(args);
     window.__morfanto.setState((s) => ({ items: s.items.map((item, i) => i === 0
       ? { ...item, settings: { ...item.settings, presetId: "mp4-hevc", trimStart: 1, trimEnd: 75,
           crop: { x: 0, y: 0, w: 100, h: 100 }, rotate: 90 } }
       : { ...item, job: { id: item.id + ":1", status: "done", progress: 1, outputs: [args[0]] } }) }));`,
    clip,
    copy,
  );
  await app.driver.manage().window().setRect({ width: 980, height: 640 });
  await until("the smallest window", async () => ((await app.page<number>("return innerWidth;")) <= 980 ? true : undefined), 30_000);

  type Check = { checked: number; problems: string[] };
  const convert = await app.page<Check>(
    `const problems = [];
     const column = document.querySelector(".main-col").getBoundingClientRect();
     const name = (el) => el.className + " '" + el.textContent + "'";
     const labels = document.querySelectorAll(".queue .chip, .queue .edits, .queue .row-meta, .queue .row-status, " +
       ".queue button, .toolbar .btn, .statusbar > span, .statusbar-dest > span, .statusbar .dirpath, .statusbar button");
     for (const el of labels) {
       const box = el.getBoundingClientRect();
       if (el.scrollWidth > el.clientWidth) problems.push("cut: " + name(el));
       if (box.left < column.left - 0.5 || box.right > column.right + 0.5) problems.push("outside the column: " + name(el));
     }
     for (const row of document.querySelectorAll(".queue .row")) {
       const chip = row.querySelector(".chip").getBoundingClientRect();
       const edits = row.querySelector(".edits")?.getBoundingClientRect();
       if (edits && chip.left < edits.right && edits.left < chip.right && chip.top < edits.bottom && edits.top < chip.bottom)
         problems.push("the edits overlap the chip");
     }
     return { checked: labels.length, problems };`,
  );
  expect(convert.problems).toEqual([]);
  expect(convert.checked).toBeGreaterThanOrEqual(15);
  expect(await app.driver.findElement(By.css(".queue .edits")).getText()).toBe("0:01–1:15 · ritaglio · 90°");

  // A tool job's error is shown whole, wrapped in its card.
  const error = "Download del modello non riuscito: Could not resolve host: huggingface.co. Scarica a mano il file " +
    "ggml-small.bin da https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-small.bin e mettilo nella " +
    "cartella /home/utente/.local/share/modelli";
  await app.page(
    `window.__morfanto.setState({ view: "transcribe", toolJobs: [{ id: "transcribe:1", type: "transcribe", label: "voce.wav",
       job: { id: "transcribe:1", status: "error", progress: 0, error: args[0] } }] });`,
    error,
  );
  await until("the job card", async () => ((await app.driver.findElements(By.css(".tool-job .err"))).length > 0 ? true : undefined), 30_000);
  const card = await app.page<{ text: string; cut: boolean }>(
    `const el = document.querySelector(".tool-job .err");
     const box = el.getBoundingClientRect(), card = document.querySelector(".tool-job").getBoundingClientRect();
     return { text: el.textContent, cut: el.scrollWidth > el.clientWidth || box.right > card.right };`,
  );
  expect(card).toEqual({ text: "Errore: " + error, cut: false });
});
