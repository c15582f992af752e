// "Analisi audio" in the real window: a file dropped on the view gets a card with its verdict and
// spectrogram, and the spectrogram is saved as a PNG with its header.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { afterAll, beforeAll, expect, it } from "vitest";
import { AppSession, until } from "./support/session.js";
import { dropFilesOn } from "./support/drop_files.js";

let app: AppSession;
beforeAll(async () => {
  app = await AppSession.start();
});
afterAll(async () => {
  await app?.quit();
});

function ffmpeg(args: string[]): void {
  execFileSync("ffmpeg", ["-hide_banner", "-v", "error", "-y", "-nostdin", ...args]);
}

/** Noise through a 128 kbps MP3 and back into FLAC: a fake lossless file. */
function fakeLossless(name: string): string {
  const folder = join(app.home, "musica");
  mkdirSync(folder, { recursive: true });
  const mp3 = join(folder, "sorgente.mp3");
  ffmpeg(["-f", "lavfi", "-i", "anoisesrc=d=6:c=pink:r=44100:a=0.3", "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k", mp3]);
  const flac = join(folder, name);
  ffmpeg(["-i", mp3, flac]);
  return flac;
}

/** The picture's pixels as grey levels, one byte each, row after row. */
/** Analyses the file, waits for its card to be done and presses "Salva spettrogramma" on it. */
async function analyseAndAskToSave(file: string) {
  await app.page("window.__morfanto.analyzeFiles(args[0]);", [file]);
  await until("the analysis to end", async () => {
    const cards = await app.page<Card[]>("return window.__morfanto.getState().analyses;");
    return cards[0]?.status === "done" ? true : undefined;
  }, 240_000);
  const card = await app.driver.findElement(By.css(".an-card"));
  await card.findElement(By.xpath(".//button[normalize-space()='Salva spettrogramma']")).click();
  return card;
}

function greyPixels(png: string): { width: number; height: number; pixels: Buffer } {
  const [width, height] = execFileSync("ffprobe", ["-v", "error", "-select_streams", "v:0", "-show_entries",
    "stream=width,height", "-of", "csv=p=0", png], { encoding: "utf8" }).trim().split(",").map(Number);
  const pixels = execFileSync("ffmpeg", ["-v", "error", "-nostdin", "-i", png, "-f", "rawvideo", "-pix_fmt", "gray", "-"],
    { maxBuffer: 64 << 20 });
  return { width, height, pixels };
}

/** How many pixels brighter than black lie in the box. */
function litIn(image: ReturnType<typeof greyPixels>, x0: number, y0: number, x1: number, y1: number): number {
  let lit = 0;
  for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) if (image.pixels[y * image.width + x] > 24) lit++;
  return lit;
}

type Card = { status: string; error?: string; data?: { verdict: string; verdictText: string; estimate: string } };

it("a FLAC made from an MP3 dropped on the view gets a fake lossless card with its spectrogram", async () => {
  const flac = fakeLossless("ricavato.flac");
  await app.page(`window.__morfanto.setState({ view: "analyze" });`);
  await until("the view", () => app.driver.findElement(By.css(".analyze-head")), 30_000);
  await dropFilesOn(app, ".analyze-head", [flac]);

  const card = await until("the analysis to end", async () => {
    const cards = await app.page<Card[]>("return window.__morfanto.getState().analyses;");
    return cards.length === 1 && cards[0].status !== "loading" ? cards[0] : undefined;
  }, 240_000);
  expect(card.status).toBe("done");
  expect(card.data!.verdict).toBe("bad");
  expect(card.data!.verdictText).toMatch(/^Probabile falso lossless: il formato è FLAC/);

  const shown = await app.driver.findElement(By.css(".an-card"));
  expect(await shown.findElement(By.css(".an-title")).getAttribute("textContent")).toBe("ricavato.flac");
  expect(await shown.findElement(By.css(".verdict")).getAttribute("textContent")).toBe(card.data!.estimate);
  const size = await app.page<number[]>(
    `const img = document.querySelector(".an-card img.spectrogram");
     await img.decode();
     return [img.naturalWidth, img.naturalHeight];`,
  );
  expect(size).toEqual([1564, 668]);
}, 300_000);

it("saves the spectrogram beside the file with its header, a long name cut with an ellipsis", async () => {
  const longName = "una registrazione dal vivo con un titolo davvero lunghissimo che non entra nella riga del titolo e continua ancora per un bel pezzo.flac";
  const flac = fakeLossless(longName);
  const card = await analyseAndAskToSave(flac);
  const facts = await until("the save dialog", async () => {
    const peek = await app.invoke<{ found: boolean; currentName: string | null; currentFolder: string | null }>(
      "e2e_dialog", { response: "none" });
    return peek.found && peek.currentFolder !== null ? peek : undefined;
  }, 60_000);
  expect(facts.currentName).toBe(longName.replace(/\.flac$/, "") + " - spettrogramma.png");
  expect(facts.currentFolder).toBe(join(app.home, "musica"));
  const output = join(app.home, "spettro esportato.png");
  await app.invoke("e2e_dialog", { response: "accept", paths: [output] });
  await until("the PNG", async () => (existsSync(output) ? true : undefined), 60_000);

  const image = await until("a complete PNG", async () => {
    try {
      return greyPixels(output);
    } catch {
      return undefined;
    }
  }, 30_000);
  expect([image.width, image.height]).toEqual([1564, 668 + 118]);
  // Title, info and verdict lines are drawn in the header; the title stops 28 pixels short of
  // the right edge, so the long name was cut.
  expect(litIn(image, 28, 20, 600, 56)).toBeGreaterThan(200);
  expect(litIn(image, 28, 64, 600, 86)).toBeGreaterThan(100);
  expect(litIn(image, 28, 90, 300, 112)).toBeGreaterThan(50);
  expect(litIn(image, image.width - 120, 20, image.width - 28, 56)).toBeGreaterThan(0);
  expect(litIn(image, image.width - 26, 0, image.width, 118)).toBe(0);
  // The spectrogram lies below the header.
  expect(litIn(image, 0, 118, image.width, image.height)).toBeGreaterThan(100_000);
}, 300_000);

it("a spectrogram that cannot be written shows the path and the cause on its card", async () => {
  const flac = fakeLossless("non salvabile.flac");
  const card = await analyseAndAskToSave(flac);
  await until("the save dialog", async () => {
    const peek = await app.invoke<{ found: boolean }>("e2e_dialog", { response: "none" });
    return peek.found ? true : undefined;
  }, 60_000);
  // /proc takes no new file, whoever the user is.
  const output = "/proc/spettro non salvabile.png";
  await app.invoke("e2e_dialog", { response: "accept", paths: [output] });
  const shown = await until("the error on the card", async () => {
    const found = await card.findElements(By.css(".err"));
    return found.length > 0 ? found[0].getAttribute("textContent") : undefined;
  }, 60_000);
  expect(shown).toMatch(/^\/proc\/spettro non salvabile\.png: .*\(os error \d+\)$/);
  expect(existsSync(output)).toBe(false);
}, 300_000);
