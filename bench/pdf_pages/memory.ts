// The window's web process while "PDF → immagini" exports large pages: its size before, its peak
// during the jobs and its size 10 s after. The cases: a 200 × 200 inch page at 72 DPI (the largest
// a PDF allows, refused by the pixel cap); a page of 50 megapixels at 72 DPI; a heavy A3 page at
// 600 DPI (69.6 megapixels, just inside the cap): running text and an 11-megapixel JPEG drawn as a
// transparency group through a soft mask over the page, alone and as four files exported at once;
// a small page at 72 DPI holding 24 large photos drawn small; and at 72 DPI a small page holding a
// JPEG 2000 image just inside the image-size limit, last since the process keeps some of what that
// takes. ONLY=<start of a case's name> runs only the cases whose name starts so. Reports numbers;
// asserts nothing beyond the jobs ending.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makePdf, type TestPage } from "../../ui/src/test/pdf_maker";
import { AppSession, until } from "../../tests/e2e/support/session.js";
import { dropOnFilePicker } from "../../tests/e2e/support/drop_files.js";
import { openPdfTool } from "./choose_pdf";

type Job = { job: { status: string; error?: string } };

/** The WebKitWebProcess below this process (vitest's worker, then the driver and the app). */
function webProcess(): number {
  const parents = new Map<number, number[]>();
  for (const entry of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      parents.set(parent, [...(parents.get(parent) ?? []), Number(entry)]);
    } catch {
      // ended meanwhile
    }
  }
  const below = (pid: number): number[] => (parents.get(pid) ?? []).flatMap((child) => [child, ...below(child)]);
  const found = below(process.pid).find((pid) => {
    try {
      return readFileSync(`/proc/${pid}/cmdline`, "utf8").includes("WebKitWebProcess");
    } catch {
      return false;
    }
  });
  if (!found) throw new Error("no WebKitWebProcess found");
  return found;
}

/** Resident and peak resident MiB; writing 5 to clear_refs starts a new peak. */
function memory(pid: number): { now: number; peak: number } {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const mib = (key: string) => Number(new RegExp(`${key}:\\s+(\\d+) kB`).exec(status)![1]) / 1024;
  return { now: mib("VmRSS"), peak: mib("VmHWM") };
}

function jp2(side: number): Uint8Array {
  return new Uint8Array(execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", `testsrc2=s=${side}x${side}`,
    "-frames:v", "1", "-c:v", "libopenjpeg", "-f", "image2", "-"], { maxBuffer: 1 << 28 }));
}

/** A JPEG of a detailed picture, as a photograph's colours vary from pixel to pixel. */
function photo(width: number, height: number): Uint8Array {
  return new Uint8Array(execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", `mandelbrot=s=${width}x${height}`,
    "-frames:v", "1", "-q:v", "3", "-c:v", "mjpeg", "-f", "image2", "-"], { maxBuffer: 1 << 28 }));
}

function runningText(count: number): string[] {
  const words = "la conversione dei file multimediali richiede pazienza e attenzione ai dettagli".split(" ");
  return Array.from({ length: count }, (_, n) =>
    Array.from({ length: 18 }, (_, at) => words[(n * 7 + at) % words.length]).join(" "));
}

it("the web process's memory for large pages", async () => {
  const blue: [number, number, number] = [0.2, 0.4, 0.8];
  const heavyA3: TestPage = {
    width: 841.89, height: 1190.55, colour: blue, lines: runningText(80), overlay: true,
    image: { width: 4000, height: 2800, bytes: photo(4000, 2800), filter: "DCTDecode", colourSpace: "DeviceRGB", at: [40, 40, 760, 532] },
  };
  // 24 photos of 3800 × 3800 drawn at 40 × 40 points: 24 image objects (of the same JPEG), each
  // decoded on its own, as different photos are.
  const bigPhoto = photo(3800, 3800);
  const manyImages: TestPage = {
    width: 280, height: 190, colour: blue,
    images: Array.from({ length: 24 }, (_, at) => ({
      width: 3800, height: 3800, bytes: bigPhoto, filter: "DCTDecode", colourSpace: "DeviceRGB",
      at: [10 + (at % 6) * 45, 10 + Math.floor(at / 6) * 45, 40, 40] as [number, number, number, number],
    })),
  };
  // A name, the page, the resolution, and how many copies of the PDF are exported at once.
  const cases: [string, TestPage, number, number][] = [
    ["200 × 200 pollici", { width: 14400, height: 14400, colour: blue, text: "grande" }, 72, 1],
    ["50 megapixel", { width: 7071, height: 7071, colour: blue, text: "grande" }, 72, 1],
    ["A3 pesante", heavyA3, 600, 1],
    ["A3 pesante, quattro file insieme", heavyA3, 600, 4],
    ["24 foto grandi su una pagina piccola", manyImages, 72, 1],
    ["immagine JPEG 2000 da 45 megapixel", {
      width: 500, height: 500, colour: blue,
      image: { width: 6700, height: 6700, bytes: jp2(6700), filter: "JPXDecode", at: [0, 0, 500, 500] },
    }, 72, 1],
  ];
  const app = await AppSession.start();
  try {
    await openPdfTool(app);
    const pid = webProcess();
    const chosen = cases.filter(([name]) => name.startsWith(process.env.ONLY ?? ""));
    for (const [name, page, resolution, copies] of chosen) {
      await app.driver.findElement({ css: `option[value='${resolution}']` }).click();
      const bytes = makePdf([page]);
      const pdfs = Array.from({ length: copies }, (_, at) => join(app.home, `${name} ${at + 1}.pdf`));
      pdfs.forEach((pdf) => writeFileSync(pdf, bytes));
      await dropOnFilePicker(app, pdfs);
      const earlier = (await app.page<Job[]>("return window.__morfanto.getState().toolJobs;")).length;
      const before = memory(pid);
      writeFileSync(`/proc/${pid}/clear_refs`, "5");
      await app.driver.findElement({ xpath: "//button[normalize-space()='Esporta pagine']" }).click();
      const jobs = await until("the exports", async () => {
        const all = await app.page<Job[]>("return window.__morfanto.getState().toolJobs;");
        const mine = all.slice(0, all.length - earlier);
        return mine.length === copies && mine.every(({ job }) => job.status !== "running") ? mine : undefined;
      }, 1_200_000);
      const during = memory(pid);
      await new Promise((done) => setTimeout(done, 10_000));
      const after = memory(pid);
      const outcome = [...new Set(jobs.map(({ job }) => `${job.status}${job.error ? ` (${job.error})` : ""}`))].join(", ");
      console.log(`${name} a ${resolution} DPI: ${outcome}; web process ` +
        `${before.now.toFixed(0)} MiB before, peak ${during.peak.toFixed(0)} MiB, ${after.now.toFixed(0)} MiB 10 s after`);
      while ((await app.driver.findElements({ css: ".filelist button[title='Rimuovi']" })).length > 0) {
        await app.driver.findElement({ css: ".filelist button[title='Rimuovi']" }).click();
      }
    }
  } finally {
    await app.quit();
  }
});
