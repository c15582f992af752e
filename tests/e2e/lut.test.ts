// "Preset → LUT" in the real window: a preset dropped on the view becomes a card and a ".cube"
// file, and the card shows its before/after preview on a sample image chosen in the dialog.
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, type WebElement } from "selenium-webdriver";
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

const PRESET = `<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF><rdf:Description
  crs:Exposure2012="+0.50" crs:Saturation="+30" crs:Clarity2012="+15"><crs:Name><rdf:Alt>
  <rdf:li xml:lang="x-default">Estate calda</rdf:li></rdf:Alt></crs:Name></rdf:Description></rdf:RDF></x:xmpmeta>`;

/** The element's text as the page holds it, laid out or not yet. */
const textOf = (element: WebElement) => element.getAttribute("textContent");

/** Answers the open dialog the page has shown with one path. */
async function answerOpenDialog(path: string): Promise<void> {
  await app.page(
    `const deadline = Date.now() + 60000;
     while (!(await t.invoke("e2e_dialog", { response: "none" })).found && Date.now() < deadline)
       await new Promise((r) => setTimeout(r, 20));
     await t.invoke("e2e_dialog", { response: "accept", paths: [args[0]] });`,
    path,
  );
}

it("turns a dropped preset into a card and a .cube file, with a before/after preview", async () => {
  const preset = join(app.home, "estate calda.xmp");
  writeFileSync(preset, PRESET);
  const sample = join(app.home, "prova è.png");
  execFileSync("ffmpeg", ["-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=1200x800",
    "-frames:v", "1", sample]);

  const nav = await until("the sidebar", async () => {
    const found = await app.driver.findElements(By.xpath("//button[contains(@class,'nav')][normalize-space()='Preset → LUT']"));
    return found[0];
  }, 60_000);
  await nav.click();
  await until("the view", async () => ((await app.driver.findElements(By.css(".lut-panel .filepick"))).length > 0 ? true : undefined), 30_000);

  await dropFilesOn(app, ".lut-panel:not([hidden]) .filepick", [preset, join(app.home, "foto.jpg")]);
  const names = await until("the dropped preset", async () => {
    const rows = await app.driver.findElements(By.css(".lut-panel:not([hidden]) .filelist .fname"));
    return rows.length > 0 ? Promise.all(rows.map(textOf)) : undefined;
  }, 30_000);
  expect(names).toEqual(["estate calda.xmp"]);

  await app.driver.findElement(By.xpath("//button[normalize-space()='Crea LUT']")).click();
  const card = await until("the card", async () => (await app.driver.findElements(By.css(".lut-card")))[0], 60_000);
  expect(await textOf(await card.findElement(By.css("h3")))).toBe("Estate calda");
  const chips = await card.findElements(By.css(".ok-chip"));
  expect(await Promise.all(chips.map(textOf))).toEqual(["Esposizione", "Saturazione"]);
  expect(await textOf(await card.findElement(By.css(".warn-chip")))).toBe("Chiarezza");
  const cube = join(app.home, "Estate calda.cube");
  expect(existsSync(cube)).toBe(true);
  const lines = readFileSync(cube, "utf8").split("\n");
  expect(lines.slice(0, 3)).toEqual(['TITLE "Estate calda"', "# Creato con Morfanto", "LUT_3D_SIZE 33"]);
  expect(lines).toHaveLength(5 + 33 ** 3 + 1);
  expect(await textOf(card)).toContain("Scegli un'immagine di prova qui sopra");

  await app.driver.findElement(By.css(".sample-line button")).click();
  await answerOpenDialog(sample);
  const pictures = await until("the preview", async () => {
    const facts = await app.page<{ alt: string; width: number }[]>(
      `return [...document.querySelectorAll(".lut-card .compare img")]
         .map((img) => ({ alt: img.alt, width: img.complete ? img.naturalWidth : 0 }));`,
    );
    return facts.length === 2 && facts.every((fact) => fact.width > 0) ? facts : undefined;
  }, 120_000);
  expect(pictures).toEqual([
    { alt: "Con la LUT", width: 900 },
    { alt: "Originale", width: 900 },
  ]);
  expect(await textOf(await app.driver.findElement(By.css(".sample-line")))).toContain("prova è.png");
  if (process.env.MORFANTO_SCREENSHOTS) {
    writeFileSync(join(process.env.MORFANTO_SCREENSHOTS, "lut.png"), await app.driver.takeScreenshot(), "base64");
  }
  const saved = await app.page<string | null>("return window.__morfanto.getState().lutSample;");
  expect(saved).toBe(sample);
});

it("a HALD image that cannot be written shows the path and the cause under its step", async () => {
  await app.page(`window.__morfanto.setState({ view: "lut" });`);
  const exactTab = await until("the view", async () =>
    (await app.driver.findElements(By.xpath("//button[normalize-space()='Esatto (con Lightroom)']")))[0], 30_000);
  await exactTab.click();
  await app.driver.findElement(By.xpath("//button[normalize-space()='Salva immagine HALD…']")).click();
  await until("the save dialog", async () =>
    ((await app.invoke<{ found: boolean }>("e2e_dialog", { response: "none" })).found ? true : undefined), 60_000);
  // /proc takes no new file, whoever the user is.
  await app.invoke("e2e_dialog", { response: "accept", paths: ["/proc/Morfanto HALD.png"] });
  const shown = await until("the error", async () => {
    const found = await app.driver.findElements(By.css(".lut-panel:not([hidden]) .steps .err"));
    return found.length > 0 ? textOf(found[0]) : undefined;
  }, 60_000);
  expect(shown).toMatch(/\/proc\/Morfanto HALD\.png: .*\(os error \d+\)$/);
});
