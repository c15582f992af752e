// The window's PDF export (press "Esporta pagine" until the job is done, as a user waits for it)
// against pdftoppm on the same PDF, in turn: ours, peer, ours, peer, ... after one unmeasured
// pair. Both write 20 PNG pages at 150 DPI.
import { execFileSync } from "node:child_process";
import { mkdirSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makePdf } from "../../ui/src/test/pdf_maker";
import { AppSession, until } from "../../tests/e2e/support/session.js";
import { choosePdf, openPdfTool } from "./choose_pdf";

const pairs = Number(process.env.BENCH_PAIRS ?? 5);
const pageCount = 20;

function textPdf(): Uint8Array {
  const words = "la conversione dei file multimediali richiede pazienza e attenzione ai dettagli".split(" ");
  const line = (n: number) => Array.from({ length: 12 }, (_, at) => words[(n * 7 + at) % words.length]).join(" ");
  return makePdf(Array.from({ length: pageCount }, (_, page) => ({
    width: 595.28, height: 841.89, colour: [1, 1, 1] as [number, number, number],
    lines: Array.from({ length: 52 }, (_, n) => `${page + 1}.${n + 1} ${line(page * 52 + n)}`),
  })));
}

const stats = (values: number[]) => {
  const sorted = [...values].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  return `${sorted[0].toFixed(2)} / ${median.toFixed(2)} / ${sorted.at(-1)!.toFixed(2)}`;
};

it("exports a 20-page text PDF at 150 DPI: the window against pdftoppm", async () => {
  const app = await AppSession.start();
  try {
    const pdf = join(app.home, "testo.pdf");
    writeFileSync(pdf, textPdf());
    // Selenium comes from the end-to-end tests' packages; these locators need no import of it.
    await openPdfTool(app);
    await choosePdf(app, ".filepick-empty button", pdf);
    const press = await app.driver.findElement({ xpath: "//button[normalize-space()='Esporta pagine']" });

    let round = 0;
    const ours = async (): Promise<number> => {
      round++;
      const start = performance.now();
      await press.click();
      const job = await until("the export", async () => {
        const jobs = await app.page<{ job: { status: string; outputs?: string[]; error?: string } }[]>(
          "return window.__morfanto.getState().toolJobs;");
        return jobs.length === round && jobs[0].job.status !== "running" ? jobs[0].job : undefined;
      }, 600_000);
      const seconds = (performance.now() - start) / 1000;
      if (job.status !== "done") throw new Error(job.error);
      if (readdirSync(job.outputs![0]).length !== pageCount) throw new Error("pages missing");
      rmSync(job.outputs![0], { recursive: true });
      return seconds;
    };
    const peer = (): number => {
      const out = join(app.home, "pdftoppm");
      mkdirSync(out, { recursive: true });
      const start = performance.now();
      execFileSync("pdftoppm", ["-r", "150", "-png", pdf, join(out, "pagina")]);
      const seconds = (performance.now() - start) / 1000;
      if (readdirSync(out).length !== pageCount) throw new Error("pdftoppm pages missing");
      rmSync(out, { recursive: true });
      return seconds;
    };

    await ours();
    peer();
    const ratios: number[] = [];
    const oursTimes: number[] = [];
    const peerTimes: number[] = [];
    for (let pair = 0; pair < pairs; pair++) {
      const a = await ours();
      const b = peer();
      oursTimes.push(a);
      peerTimes.push(b);
      ratios.push(a / b);
      console.log(`pair ${pair + 1}: window ${a.toFixed(2)} s, pdftoppm ${b.toFixed(2)} s, ratio ${(a / b).toFixed(2)}`);
    }
    console.log(`window   s  min / median / max: ${stats(oursTimes)}`);
    console.log(`pdftoppm s  min / median / max: ${stats(peerTimes)}`);
    console.log(`ratio window / pdftoppm (wall) min / median / max: ${stats(ratios)}`);
  } finally {
    await app.quit();
  }
});
