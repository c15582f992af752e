// Steps both PDF benches take in the window: open "PDF → immagini", and choose a PDF in the
// (answered) open dialog.
import { AppSession, until } from "../../tests/e2e/support/session.js";

export async function openPdfTool(app: AppSession): Promise<void> {
  await app.driver.findElement({ xpath: "//button[contains(@class,'nav')][normalize-space()='PDF → immagini']" }).click();
}

/** Presses the file picker's button, answers its dialog with `pdf` and waits for the list to show it. */
export async function choosePdf(app: AppSession, pickerButton: string, pdf: string): Promise<void> {
  await app.driver.findElement({ css: pickerButton }).click();
  await app.page(
    `while (!(await t.invoke("e2e_dialog", { response: "none" })).found) await new Promise((r) => setTimeout(r, 20));
     await t.invoke("e2e_dialog", { response: "accept", paths: [args[0]] });`,
    pdf,
  );
  await until("the chosen PDF", async () =>
    (await app.driver.findElements({ css: ".filelist .fname" })).length === 1 ? true : undefined, 30_000);
}
