// The window's web process while "PDF → immagini" exports one large page: its size before, its
// peak during the job and its size 10 s after. Four PDFs: a 200 × 200 inch page at 72 DPI (the
// largest a PDF allows, refused by the pixel cap); a page of 50 megapixels at 72 DPI; a heavy A3
// page at 600 DPI (69.6 megapixels, just inside the cap): running text and an 11-megapixel JPEG
// drawn as a transparency group through a soft mask over the page; and at 72 DPI a small page
// holding a JPEG 2000 image just inside the image-size limit, last since the process keeps some
// of what that takes. Reports numbers; asserts nothing beyond the jobs ending.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makePdf, type TestPage } from "../../ui/src/test/pdf_maker";
import { AppSession, until } from "../../tests/e2e/support/session.js";
import { choosePdf, openPdfTool } from "./choose_pdf";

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
  const pdfs: [string, TestPage, number][] = [
    ["200 × 200 pollici", { width: 14400, height: 14400, colour: blue, text: "grande" }, 72],
    ["50 megapixel", { width: 7071, height: 7071, colour: blue, text: "grande" }, 72],
    ["A3 pesante", {
      width: 841.89, height: 1190.55, colour: blue, lines: runningText(80), overlay: true,
      image: { width: 4000, height: 2800, bytes: photo(4000, 2800), filter: "DCTDecode", colourSpace: "DeviceRGB", at: [40, 40, 760, 532] },
    }, 600],
    ["immagine JPEG 2000 da 45 megapixel", {
      width: 500, height: 500, colour: blue,
      image: { width: 6700, height: 6700, bytes: jp2(6700), filter: "JPXDecode", at: [0, 0, 500, 500] },
    }, 72],
  ];
  const app = await AppSession.start();
  try {
    await openPdfTool(app);
    const pid = webProcess();
    for (const [name, page, resolution] of pdfs) {
      await app.driver.findElement({ css: `option[value='${resolution}']` }).click();
      const pdf = join(app.home, `${name}.pdf`);
      writeFileSync(pdf, makePdf([page]));
      await choosePdf(app, ".filepick button", pdf);
      const earlier = (await app.page<Job[]>("return window.__morfanto.getState().toolJobs;")).length;
      const before = memory(pid);
      writeFileSync(`/proc/${pid}/clear_refs`, "5");
      await app.driver.findElement({ xpath: "//button[normalize-space()='Esporta pagine']" }).click();
      const { job } = await until("the export", async () => {
        const jobs = await app.page<Job[]>("return window.__morfanto.getState().toolJobs;");
        return jobs.length > earlier && jobs[0].job.status !== "running" ? jobs[0] : undefined;
      }, 600_000);
      const during = memory(pid);
      await new Promise((done) => setTimeout(done, 10_000));
      const after = memory(pid);
      console.log(`${name} a ${resolution} DPI: ${job.status}${job.error ? ` (${job.error})` : ""}; web process ` +
        `${before.now.toFixed(0)} MiB before, peak ${during.peak.toFixed(0)} MiB, ${after.now.toFixed(0)} MiB 10 s after`);
      await app.driver.findElement({ css: ".filelist button[title='Rimuovi']" }).click();
    }
  } finally {
    await app.quit();
  }
});
