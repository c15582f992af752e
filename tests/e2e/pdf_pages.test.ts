// PDF pages exported as images in the real window: PDFs dropped on the view, the renderer's
// worker served from the embedded files, the web view's canvas, and the core writing the files.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { deflateSync } from "node:zlib";
import { By, Key } from "selenium-webdriver";
import { afterAll, beforeAll, expect, it } from "vitest";
import { AppSession, until } from "./support/session.js";
import { dropOnFilePicker } from "./support/drop_files.js";
import { linearSrgbProfile, srgbEncoded } from "../../ui/src/test/icc_profile";
import { QUADRANT_COLOURS, quadrantsJp2 } from "../../ui/src/test/jpx_image";
import { makePdf } from "../../ui/src/test/pdf_maker";

let app: AppSession;

beforeAll(async () => {
  app = await AppSession.start();
});

afterAll(async () => {
  await app?.quit();
});

type ToolJob = { label: string; job: { status: string; outputs?: string[]; error?: string } };

function sizeOf(path: string): [number, number] {
  const text = execFileSync("ffprobe", ["-v", "error", "-select_streams", "v:0", "-show_entries",
    "stream=width,height", "-of", "csv=p=0", path], { encoding: "utf8" });
  const [width, height] = text.trim().split(",").map(Number);
  return [width, height];
}

/** Presses "Esporta pagine" and waits until the press's jobs have ended. */
async function exportPages(count: number): Promise<ToolJob[]> {
  const before = (await app.page<ToolJob[]>("return window.__morfanto.getState().toolJobs;")).length;
  await app.driver.findElement(By.xpath("//button[normalize-space()='Esporta pagine']")).click();
  return until("the exports to end", async () => {
    const jobs = await app.page<ToolJob[]>("return window.__morfanto.getState().toolJobs;");
    const mine = jobs.slice(0, jobs.length - before);
    return mine.length === count && mine.every((entry) => entry.job.status !== "running") ? mine : undefined;
  }, 240_000);
}

it("exports a two-page PDF as PNG files of the pages' sizes; a damaged PDF fails on its own", async () => {
  const good = join(app.home, "due pagine.pdf");
  const damaged = join(app.home, "rovinato.pdf");
  writeFileSync(good, makePdf([
    { width: 595.28, height: 841.89, colour: [1, 0, 0], text: "Prima pagina" },
    { width: 200, height: 100, colour: [0, 0, 1] },
  ]));
  writeFileSync(damaged, "%PDF-1.7\nquesto non è un documento\n");

  await app.driver.findElement(By.xpath("//button[contains(@class,'nav')][normalize-space()='PDF → immagini']")).click();
  await dropOnFilePicker(app, [good, damaged]);
  const jobs = await exportPages(2);

  const byLabel = new Map(jobs.map((entry) => [entry.label, entry.job]));
  const folder = join(app.home, "due pagine - pagine");
  expect(byLabel.get("due pagine.pdf")).toMatchObject({ status: "done", outputs: [folder] });
  expect(byLabel.get("rovinato.pdf")?.status).toBe("error");
  expect(byLabel.get("rovinato.pdf")?.error).toMatch(/^Il PDF è danneggiato o non è un PDF valido/);

  expect(readdirSync(folder).sort()).toEqual(["due pagine_pagina_1.png", "due pagine_pagina_2.png"]);
  // A4 and a 200 × 100 point strip at the default 150 DPI, sizes rounded up.
  expect(sizeOf(join(folder, "due pagine_pagina_1.png"))).toEqual([1241, 1754]);
  expect(sizeOf(join(folder, "due pagine_pagina_2.png"))).toEqual([417, 209]);
  const png = readFileSync(join(folder, "due pagine_pagina_1.png"));
  expect(png.subarray(1, 4).toString("latin1")).toBe("PNG");
  // The top-left quarter is red, the rest white.
  const pixel = (x: number, y: number) => [...execFileSync("ffmpeg", ["-v", "error", "-i",
    join(folder, "due pagine_pagina_1.png"), "-vf", `crop=1:1:${x}:${y}`, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"])];
  expect(pixel(10, 10)).toEqual([255, 0, 0]);
  expect(pixel(1200, 1700)).toEqual([255, 255, 255]);
  // The line of Helvetica, which the PDF does not embed, is drawn with the system's fonts.
  const text = execFileSync("ffmpeg", ["-v", "error", "-i", join(folder, "due pagine_pagina_1.png"),
    "-vf", "crop=200:40:35:1680", "-f", "rawvideo", "-pix_fmt", "gray", "-"]);
  expect(Math.min(...text)).toBeLessThan(100);
  // The pages were drawn in the renderer's own worker: a renderer that fell back to running its
  // worker code in the page leaves that code's global behind.
  expect(await app.page("return typeof window.pdfjsWorker;")).toBe("undefined");
});

it.each([
  ["jpg", [0xff, 0xd8, 0xff]],
  ["webp", [0x52, 0x49, 0x46, 0x46]],
])("exports page 2 of the same PDF as %s at 72 DPI", async (format, magic) => {
  const folders = readdirSync(app.home).filter((name) => name.startsWith("due pagine - pagine"));
  await app.driver.findElement(By.css(`option[value='${format}']`)).click();
  await app.driver.findElement(By.css("option[value='72']")).click();
  const pages = app.driver.findElement(By.css("input[placeholder='tutte']"));
  await pages.sendKeys(Key.END, Key.BACK_SPACE, Key.BACK_SPACE, "2");
  // The two PDFs are still chosen: take the damaged one away.
  const removes = await app.driver.findElements(By.css(".filelist button[title='Rimuovi']"));
  if (removes.length === 2) await removes[1].click();
  const [job] = await exportPages(1);

  const folder = join(app.home, `due pagine - pagine (${folders.length})`);
  expect(job.job).toMatchObject({ status: "done", outputs: [folder] });
  expect(readdirSync(folder)).toEqual([`due pagine_pagina_2.${format}`]);
  const image = join(folder, `due pagine_pagina_2.${format}`);
  expect([...readFileSync(image).subarray(0, magic.length)]).toEqual(magic);
  if (format === "webp") expect(readFileSync(image).subarray(8, 12).toString("latin1")).toBe("WEBP");
  expect(sizeOf(image)).toEqual([200, 100]);
});

it("serves the renderer's decoders, colour management, fonts and CMaps from the embedded files: a JPEG 2000 image in its colours, text in a standard font and through a CMap", async () => {
  const served = await app.page<{ status: number; type: string | null; size: number }[]>(
    `return Promise.all(args[0].map(async (path) => {
       const r = await fetch(path);
       return { status: r.status, type: r.headers.get("content-type"), size: (await r.arrayBuffer()).byteLength };
     }));`,
    ["/pdfjs/wasm/openjpeg.wasm", "/pdfjs/wasm/qcms_bg.wasm", "/pdfjs/standard_fonts/FoxitFixed.pfb", "/pdfjs/cmaps/90ms-RKSJ-H.bcmap"],
  );
  const pdfjs = join(import.meta.dirname, "../../ui/node_modules/pdfjs-dist");
  expect(served).toEqual([
    { status: 200, type: "application/wasm", size: readFileSync(join(pdfjs, "wasm/openjpeg.wasm")).length },
    { status: 200, type: "application/wasm", size: readFileSync(join(pdfjs, "wasm/qcms_bg.wasm")).length },
    { status: 200, type: "application/octet-stream", size: readFileSync(join(pdfjs, "standard_fonts/FoxitFixed.pfb")).length },
    { status: 200, type: "application/octet-stream", size: readFileSync(join(pdfjs, "cmaps/90ms-RKSJ-H.bcmap")).length },
  ]);

  const scan = join(app.home, "scansione.pdf");
  writeFileSync(scan, makePdf([{
    width: 200, height: 300, colour: [1, 1, 1],
    image: { width: 64, height: 64, bytes: quadrantsJp2(), filter: "JPXDecode", at: [0, 100, 200, 200] },
    runs: [
      { font: "Courier", size: 20, x: 10, y: 60, text: "MMMMM" },
      { font: "Japanese", size: 20, x: 10, y: 20, text: "93FA967B" },
    ],
  }]));
  for (const remove of await app.driver.findElements(By.css(".filelist button[title='Rimuovi']"))) await remove.click();
  await app.driver.findElement(By.css("option[value='png']")).click();
  await app.driver.findElement(By.css("input[placeholder='tutte']")).sendKeys(Key.chord(Key.CONTROL, "a"), Key.BACK_SPACE);
  await dropOnFilePicker(app, [scan]);
  const [job] = await exportPages(1);

  const folder = join(app.home, "scansione - pagine");
  // The page fails when the renderer leaves out the image or the CMap's text.
  expect(job.job).toMatchObject({ status: "done", outputs: [folder] });
  const image = join(folder, "scansione_pagina_1.png");
  expect(sizeOf(image)).toEqual([200, 300]);
  const pixel = (x: number, y: number) => [...execFileSync("ffmpeg", ["-v", "error", "-i", image,
    "-vf", `crop=1:1:${x}:${y}`, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"])];
  [[50, 50], [150, 50], [50, 150], [150, 150]].forEach(([x, y], at) => {
    pixel(x, y).forEach((value, channel) => expect(Math.abs(value - QUADRANT_COLOURS[at][channel])).toBeLessThanOrEqual(2));
  });
  // Five Courier capitals of 20 points: 5 advances of 600/1000 of the size, give or take the
  // glyphs' side bearings, in the band of their line.
  const band = execFileSync("ffmpeg", ["-v", "error", "-i", image, "-vf", "crop=200:24:0:218",
    "-f", "rawvideo", "-pix_fmt", "gray", "-"]);
  const inked = [...Array(200).keys()].filter((x) => [...Array(24).keys()].some((y) => band[y * 200 + x] < 128));
  expect(inked.at(-1)! - inked[0] + 1).toBeGreaterThan(4 * 12);
  expect(inked.at(-1)! - inked[0] + 1).toBeLessThanOrEqual(5 * 12 + 2);
});

it("draws an image through its ICC profile, and an A3 page at 600 DPI at its whole size", async () => {
  const stored = [51, 128, 204];
  const pdf = join(app.home, "tavole.pdf");
  writeFileSync(pdf, makePdf([
    {
      width: 100, height: 100, colour: [1, 1, 1],
      image: { width: 2, height: 2, bytes: new Uint8Array(Array(4).fill(stored).flat()), iccProfile: linearSrgbProfile(), at: [0, 0, 100, 100] },
    },
    { width: 841.89, height: 1190.55, colour: [1, 0, 0] },
  ]));
  for (const remove of await app.driver.findElements(By.css(".filelist button[title='Rimuovi']"))) await remove.click();
  await app.driver.findElement(By.css("option[value='600']")).click();
  await dropOnFilePicker(app, [pdf]);
  const [job] = await exportPages(1);

  const folder = join(app.home, "tavole - pagine");
  expect(job.job).toMatchObject({ status: "done", outputs: [folder] });
  const pixel = (image: string, x: number, y: number) => [...execFileSync("ffmpeg", ["-v", "error", "-i", join(folder, image),
    "-vf", `crop=1:1:${x}:${y}`, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"])];
  const drawn = pixel("tavole_pagina_1.png", 417, 417);
  drawn.forEach((value, channel) => expect(Math.abs(value - srgbEncoded(stored[channel] / 255))).toBeLessThanOrEqual(3));
  expect(sizeOf(join(folder, "tavole_pagina_2.png"))).toEqual([7016, 9922]);
  // The red quarter ends at 3508 × 4961 pixels, inside the page's second band.
  expect(pixel("tavole_pagina_2.png", 3500, 4959)).toEqual([255, 0, 0]);
  expect(pixel("tavole_pagina_2.png", 3500, 4963)).toEqual([255, 255, 255]);
});

it("a page whose JPEG 2000 image is cut short fails, its card showing the whole text on one line", async () => {
  const pdf = join(app.home, "tronco.pdf");
  writeFileSync(pdf, makePdf([{
    width: 200, height: 100, colour: [1, 1, 1],
    image: { width: 64, height: 64, bytes: quadrantsJp2().subarray(0, 400), filter: "JPXDecode", at: [0, 0, 200, 100] },
  }]));
  for (const remove of await app.driver.findElements(By.css(".filelist button[title='Rimuovi']"))) await remove.click();
  await app.driver.findElement(By.css("option[value='72']")).click();
  await dropOnFilePicker(app, [pdf]);
  const [job] = await exportPages(1);

  expect(job.job.status).toBe("error");
  expect(job.job.error).toMatch(/^Impossibile disegnare la pagina 1: Unable to decode image [^\n]*Failed to decode the image/);
  const cards = await Promise.all((await app.driver.findElements(By.css(".err"))).map((card) => card.getAttribute("textContent")));
  expect(cards).toContain(`Errore: ${job.job.error}`);
});

it("draws a photo faded by a gradient soft mask and the values of form fields as pdftoppm does; a page with a note it cannot draw fails", async () => {
  const photo = new Uint8Array(execFileSync("ffmpeg", ["-v", "error", "-f", "lavfi", "-i", "testsrc2=s=600x400",
    "-frames:v", "1", "-q:v", "3", "-c:v", "mjpeg", "-f", "image2", "-"]));
  const pdf = join(app.home, "moduli.pdf");
  await app.driver.findElement(By.xpath("//button[contains(@class,'nav')][normalize-space()='PDF → immagini']")).click();
  writeFileSync(pdf, makePdf([
    {
      width: 300, height: 200, colour: [1, 1, 1],
      paints: [
        { kind: "masked image", from: 10, to: 290, across: true,
          image: { width: 600, height: 400, bytes: photo, filter: "DCTDecode", colourSpace: "DeviceRGB", at: [10, 10, 280, 180] } },
        { kind: "multiply", at: [160, 20, 120, 160], colour: [0.3, 0.3, 0.9] },
      ],
    },
    {
      width: 300, height: 200, colour: [1, 1, 1],
      annotations: [{ kind: "text", value: "Mario Rossi", at: [20, 140, 260, 40] }],
    },
    {
      width: 300, height: 200, colour: [1, 1, 1],
      annotations: [{ kind: "free text", value: "Nota a margine", at: [20, 60, 260, 60] }],
    },
  ]));
  for (const remove of await app.driver.findElements(By.css(".filelist button[title='Rimuovi']"))) await remove.click();
  await app.driver.findElement(By.css("option[value='png']")).click();
  await app.driver.findElement(By.css("option[value='72']")).click();
  await dropOnFilePicker(app, [pdf]);
  const [job] = await exportPages(1);

  expect(job.job.status).toBe("error");
  expect(job.job.error).toBe("Impossibile disegnare la pagina 3: una nota di testo (FreeText) non ha un aspetto da disegnare");
  const folder = join(app.home, "moduli - pagine");
  expect(readdirSync(folder).sort()).toEqual(["moduli_pagina_1.png", "moduli_pagina_2.png"]);
  execFileSync("pdftoppm", ["-r", "72", "-png", "-f", "1", "-l", "2", pdf, join(app.home, "poppler")]);
  // Mean grey of the left and right halves of the first page: the photo fades out to the left,
  // the multiplied colour darkens the right.
  const halves = (image: string) => ["0", "iw/2"].map((x) => execFileSync("ffmpeg", ["-v", "error", "-i", image,
    "-vf", `crop=iw/2:ih:${x}:0,scale=1:1:flags=area,format=gray`, "-f", "rawvideo", "-"])[0]);
  const drawn = halves(join(folder, "moduli_pagina_1.png"));
  const expected = halves(join(app.home, "poppler-1.png"));
  drawn.forEach((value, at) => expect(Math.abs(value - expected[at])).toBeLessThanOrEqual(6));
  expect(drawn[0] - drawn[1]).toBeGreaterThan(30);
  // The field's value is inked as much as pdftoppm inks it.
  const ink = (image: string) => [...execFileSync("ffmpeg", ["-v", "error", "-i", image,
    "-vf", "crop=260:40:20:20,format=gray", "-f", "rawvideo", "-"])].filter((value) => value < 128).length;
  const fieldInk = ink(join(folder, "moduli_pagina_2.png"));
  expect(fieldInk / ink(join(app.home, "poppler-2.png"))).toBeGreaterThan(0.6);
  expect(fieldInk / ink(join(app.home, "poppler-2.png"))).toBeLessThan(1.6);
});

it("a page whose images add up past the bound fails in the renderer's worker with that reason", async () => {
  await app.driver.findElement(By.xpath("//button[contains(@class,'nav')][normalize-space()='PDF → immagini']")).click();
  const grey = deflateSync(new Uint8Array(6500 * 6000).fill(128));
  const pdf = join(app.home, "album.pdf");
  writeFileSync(pdf, makePdf([{
    width: 200, height: 100, colour: [1, 1, 1],
    images: [0, 1, 2, 3].map((at) => ({ width: 6500, height: 6000, bytes: grey, filter: "FlateDecode", colourSpace: "DeviceGray",
      at: [at * 50, 0, 40, 40] as [number, number, number, number] })),
  }]));
  for (const remove of await app.driver.findElements(By.css(".filelist button[title='Rimuovi']"))) await remove.click();
  await dropOnFilePicker(app, [pdf]);
  const [job] = await exportPages(1);

  expect(job.job).toMatchObject({
    status: "error",
    error: "Impossibile disegnare la pagina 1: le immagini della pagina superano in tutto 150 megapixel",
  });
});
