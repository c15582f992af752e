// Converting in the real window: a clip converted with the default video preset, the same while
// every core is kept busy, a failed conversion whose whole message can be copied, one failing on a
// full disk, a trim that starts past the clip's end, and a long conversion stopped midway.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, Key, type WebElement } from "selenium-webdriver";
import { afterEach, expect, it } from "vitest";
import { CpuHogs } from "./support/cpu_hogs.js";
import { ffmpegWrapper } from "./support/ffmpeg_wrapper.js";
import { AppSession, until } from "./support/session.js";

const sessions: AppSession[] = [];
const hogs: CpuHogs[] = [];
const cleanups: (() => void)[] = [];

afterEach(async () => {
  for (const hog of hogs.splice(0)) await hog.stop();
  for (const session of sessions.splice(0)) await session.quit();
  for (const cleanup of cleanups.splice(0)) cleanup();
});

async function start(options: Parameters<typeof AppSession.start>[0] = {}): Promise<AppSession> {
  const session = await AppSession.start(options);
  sessions.push(session);
  return session;
}

function ffmpeg(args: string[]): void {
  execFileSync("ffmpeg", ["-hide_banner", "-v", "error", "-y", ...args]);
}

function ffprobe(path: string) {
  const text = execFileSync("ffprobe", ["-v", "error", "-print_format", "json", "-show_format", "-show_streams", path], {
    encoding: "utf8",
  });
  return JSON.parse(text) as { streams: { codec_type: string; codec_name: string }[]; format: { duration: string } };
}

type Job = { status: string; progress: number; outputs?: string[]; error?: string } | undefined;

/** Adds the files through the page's own entry point and waits for their rows. */
async function addFiles(app: AppSession, paths: string[]): Promise<WebElement[]> {
  await app.page("await window.__morfanto.addFiles(args[0]);", paths);
  return until("the queue rows", async () => {
    const rows = await app.driver.findElements(By.css(".queue .row"));
    return rows.length === paths.length ? rows : undefined;
  }, 60_000);
}

/** The element's text as the page holds it, laid out or not yet. */
const textOf = (element: WebElement) => element.getAttribute("textContent");

const jobOf = (app: AppSession) => app.page<Job>("return window.__morfanto.getState().items[0].job ?? null;");

// A conversion may take minutes while the whole test suite runs beside it on a small machine.
const conversionTestMs = 420_000;

/** Starts the row's conversion and waits for its job to end, done or not. */
async function convertRow(app: AppSession, row: WebElement, timeoutMs = 300_000) {
  await row.findElement(By.css("button[title='Converti']")).click();
  return until("the conversion to end", async () => {
    const job = await jobOf(app);
    return job && job.status !== "queued" && job.status !== "running" ? job : undefined;
  }, timeoutMs);
}

it("converts a clip with the default video preset: progress to done, a playable MP4", async () => {
  const app = await start();
  const source = join(app.home, "gita in montagna.mov");
  ffmpeg(["-f", "lavfi", "-i", "testsrc2=size=640x360:rate=25:duration=4", "-f", "lavfi", "-i",
    "sine=frequency=440:sample_rate=48000:duration=4", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", source]);
  const [row] = await addFiles(app, [source]);
  expect(await textOf(await row.findElement(By.css(".chip")))).toBe("MP4 (H.264)");
  await row.findElement(By.css("button[title='Converti']")).click();

  // Every state the row goes through, read from the page until it is done.
  const seen: string[] = [];
  const done = await until("the conversion to end", async () => {
    const job = await jobOf(app);
    if (job && seen.at(-1) !== job.status) seen.push(job.status);
    return job && job.status !== "queued" && job.status !== "running" ? job : undefined;
  }, 300_000);
  expect(done.status).toBe("done");
  expect(seen[0]).toMatch(/^(queued|running)$/);
  const output = join(app.home, "gita in montagna.mp4");
  expect(done).toMatchObject({ progress: 1, outputs: [output] });
  expect(await textOf(await row.findElement(By.css(".row-status")))).toContain("Completato");
  expect(await row.findElement(By.css(".progress.done .bar")).getAttribute("style")).toContain("width: 100%");
  const probed = ffprobe(output);
  expect(probed.streams.map((s) => `${s.codec_type}:${s.codec_name}`)).toEqual(["video:h264", "audio:aac"]);
  expect(Number(probed.format.duration)).toBeGreaterThan(3.8);
  expect(Number(probed.format.duration)).toBeLessThan(4.3);
}, conversionTestMs);

it("with every core kept busy, a conversion ends and a small command answers within seconds", async () => {
  const app = await start();
  const source = join(app.home, "sotto carico.mov");
  // Short, so the other tests running beside this one lose little to the busy loops.
  ffmpeg(["-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=3", "-f", "lavfi", "-i",
    "sine=frequency=440:sample_rate=48000:duration=3", "-c:v", "libx264", "-preset", "ultrafast", "-c:a", "aac", source]);
  const [row] = await addFiles(app, [source]);
  const busy = CpuHogs.start();
  hogs.push(busy);
  await row.findElement(By.css("button[title='Converti']")).click();

  // While the job runs (and the sidebar shows its activity dot), time a small command in the page.
  const roundTrips: number[] = [];
  let dotSeen = false;
  const done = await until("the conversion to end", async () => {
    const probe = await app.page<{ job: Job; dot: boolean; ms: number }>(
      `const start = performance.now();
       await t.invoke("fs_exists", { path: args[0] });
       const ms = performance.now() - start;
       return { job: window.__morfanto.getState().items[0].job ?? null,
                dot: document.querySelector(".nav .dot") !== null, ms };`,
      source,
    );
    roundTrips.push(probe.ms);
    dotSeen ||= probe.dot;
    const job = probe.job;
    return job && job.status !== "queued" && job.status !== "running" ? job : undefined;
  }, 300_000);
  await busy.stop();

  expect(busy.count).toBeGreaterThan(0);
  expect(done).toMatchObject({ status: "done", outputs: [join(app.home, "sotto carico.mp4")] });
  expect(dotSeen).toBe(true);
  // Answers delivered at idle priority took 11-53 s here while the page animated; delivered at
  // default priority they take milliseconds, with rare outliers of a second or two on a machine
  // loaded well beyond its cores.
  expect(Math.max(...roundTrips)).toBeLessThan(10_000);
}, conversionTestMs);

it("a failed row shows the last line of the error and copies the whole text to the clipboard", async () => {
  const app = await start();
  const source = join(app.home, "vacanze.mp4");
  writeFileSync(source, "questo non è un video\n".repeat(50));
  const [row] = await addFiles(app, [source]);
  const failed = await convertRow(app, row);
  expect(failed.status).toBe("error");
  const error = failed.error ?? "";
  expect(error).toContain(source);

  const line = await row.findElement(By.css(".row-status .err"));
  expect(await line.getAttribute("title")).toBe(error);
  expect(await textOf(line)).toBe("Errore: " + error.split("\n").filter((l) => l.trim() !== "").at(-1));
  await row.findElement(By.xpath(".//button[normalize-space()='Copia']")).click();
  expect(await until("the clipboard", async () => (await app.invoke<string | null>("e2e_clipboard")) ?? undefined, 30_000))
    .toBe(error);
}, conversionTestMs);

it("a conversion failing on a full disk shows the disk's error on its row", async () => {
  // The app finds ffmpeg on its PATH: this one runs the real ffmpeg with the MP4 output sent to
  // /dev/full, where every write fails as on a full disk.
  const folder = mkdtempSync(join(tmpdir(), "morfanto-full-disk-"));
  cleanups.push(() => rmSync(folder, { recursive: true, force: true }));
  const tools = ffmpegWrapper(
    folder,
    `args=("$@")
last=\${#args[@]}
if [[ \${args[last-1]} == *.mp4 ]]; then exec "$real" "\${args[@]:0:last-1}" -f mp4 /dev/full; fi
exec "$real" "$@"
`,
  );
  const app = await start({ env: { PATH: `${tools}:${process.env.PATH}` } });
  const source = join(app.home, "pieno.mkv");
  ffmpeg(["-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2", "-c:v", "libx264", "-preset", "ultrafast", source]);
  const [row] = await addFiles(app, [source]);
  const failed = await convertRow(app, row);
  expect(failed.status).toBe("error");
  const line = await row.findElement(By.css(".row-status .err"));
  expect(await textOf(line)).toMatch(/^Errore: .*No space left on device$/);
  expect(failed.error).not.toContain("Conversion failed!");
}, conversionTestMs);

it("a trim starting past the clip's end is named in the settings panel and fails before ffmpeg runs", async () => {
  const app = await start();
  const source = join(app.home, "breve.mp4");
  ffmpeg(["-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=3", "-c:v", "libx264", "-preset", "ultrafast",
    "-pix_fmt", "yuv420p", source]);
  const [row] = await addFiles(app, [source]);
  await until("the probe", async () =>
    (await app.page<number | null>("return window.__morfanto.getState().items[0].info?.duration ?? null;")) ?? undefined, 60_000);
  await row.click();
  const panel = await app.driver.findElement(By.css(".settings-panel"));
  const warnings = () => panel.findElements(By.css(".warn"));
  expect(await warnings()).toHaveLength(0);

  // Typed into "Inizio" and left with Enter, as a person would.
  const startField = await panel.findElement(By.xpath(".//label[span[@class='field-label'][text()='Inizio']]//input"));
  await startField.sendKeys("0:05", Key.ENTER);
  const warning = await until("the warning", async () => (await warnings())[0], 30_000);
  expect(await textOf(warning)).toBe("L'inizio del taglio è oltre la fine del file");
  expect(await textOf(await row.findElement(By.css(".edits")))).toBe("0:05–fine");

  const failed = await convertRow(app, row, 120_000);
  expect(failed).toMatchObject({ status: "error", error: "L'inizio del taglio è oltre la fine del file" });
  expect(readdirSync(app.home).filter((name) => name.startsWith("breve"))).toEqual(["breve.mp4"]);
}, conversionTestMs);

it("a long conversion stopped from its row shows cancelled and leaves no partial output", async () => {
  const app = await start();
  const source = join(app.home, "lungo.mp4");
  ffmpeg(["-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25:duration=120", "-c:v", "libx264", "-preset", "ultrafast", source]);
  const [row] = await addFiles(app, [source]);
  // HEVC at 720p keeps ffmpeg busy long enough to be stopped.
  await row.click();
  const presetSelect = await app.driver.findElement(By.css(".settings-panel select"));
  await presetSelect.findElement(By.css("option[value='mp4-hevc']")).click();
  expect(await textOf(await row.findElement(By.css(".chip")))).toBe("MP4 (HEVC / H.265)");
  await row.findElement(By.css("button[title='Converti']")).click();

  // Stopped once ffmpeg has begun writing its output.
  const output = join(app.home, "lungo (1).mp4");
  await until("ffmpeg to write the output", async () => (existsSync(output) ? true : undefined), 300_000);
  expect((await jobOf(app))?.status).toBe("running");
  await row.findElement(By.css("button[title='Annulla']")).click();
  const ended = await until("the conversion to stop", async () => {
    const job = await jobOf(app);
    return job && job.status !== "running" && job.status !== "queued" ? job : undefined;
  }, 60_000);
  expect(ended.status).toBe("canceled");
  expect(await textOf(await row.findElement(By.css(".row-status")))).toBe("Annullato");
  expect(existsSync(output)).toBe(false);
  expect(readdirSync(app.home).filter((name) => name.startsWith("lungo"))).toEqual(["lungo.mp4"]);
}, conversionTestMs);

it("converts a photo with an image preset: a thumbnail in its row, then a smaller JPEG beside it", async () => {
  const app = await start();
  const source = join(app.home, "foto di gruppo.png");
  ffmpeg(["-f", "lavfi", "-i", "testsrc2=size=1600x1200", "-frames:v", "1", source]);
  const [row] = await addFiles(app, [source]);

  // The thumbnail of a picture comes from the core's image_thumb.
  const thumb = await until("the thumbnail", async () => {
    const images = await row.findElements(By.css(".thumb img"));
    return images.length === 1 ? images[0] : undefined;
  }, 60_000);
  expect(await thumb.getAttribute("src")).toMatch(/^data:image\/jpeg;base64,\/9j\//);

  await row.click();
  const presetSelect = await app.driver.findElement(By.css(".settings-panel select"));
  await presetSelect.findElement(By.css("option[value='img-jpg']")).click();
  expect(await textOf(await row.findElement(By.css(".chip")))).toBe("JPEG");
  // Short side 720 and black and white, set in the settings panel.
  const panel = await app.driver.findElement(By.css(".settings-panel"));
  await panel.findElement(By.css("option[value='720']")).click();
  await panel.findElement(By.xpath(".//label[contains(@class, 'toggle')][span[text()='Bianco e nero']]")).click();
  await until("the settings to reach the item", async () => {
    const settings = await app.page<{ resolution: string; imageFilters: { grayscale: boolean } }>(
      "return window.__morfanto.getState().items[0].settings;");
    return settings.resolution === "720" && settings.imageFilters.grayscale ? true : undefined;
  }, 10_000);
  const done = await convertRow(app, row, 120_000);
  const output = join(app.home, "foto di gruppo.jpg");
  expect(done).toMatchObject({ status: "done", progress: 1, outputs: [output] });
  const probed = ffprobe(output) as unknown as { streams: { codec_name: string; width: number; height: number; pix_fmt: string }[] };
  expect(probed.streams[0]).toMatchObject({ codec_name: "mjpeg", width: 960, height: 720 });
  // Grey: the three channels of a pixel are equal (within JPEG's rounding).
  const rgb = execFileSync("ffmpeg", ["-v", "error", "-i", output, "-vf", "crop=1:1:480:200", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"]);
  expect(Math.max(...rgb) - Math.min(...rgb)).toBeLessThanOrEqual(3);
  expect(readdirSync(app.home).filter((name) => name.startsWith("foto"))).toEqual(["foto di gruppo.jpg", "foto di gruppo.png"]);
}, conversionTestMs);
