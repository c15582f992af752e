// Transcription in the real window: a recording spoken by morfanto-say, chosen in the
// "Trascrivi" view through the open dialog, transcribed by whisper-cli with a generated speech
// model (placed in the data folder beforehand, so nothing is downloaded) into ".srt" and ".txt".
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By } from "selenium-webdriver";
import { afterEach, expect, it } from "vitest";
import { AppSession, binDir, until } from "./support/session.js";

const sessions: AppSession[] = [];
afterEach(async () => {
  for (const session of sessions.splice(0)) await session.quit();
});

type ToolJob = { type: string; label: string; job: { status: string; outputs?: string[]; error?: string } };

it("transcribes a spoken recording into SubRip and text files beside it", async () => {
  const app = await AppSession.start();
  sessions.push(app);
  const models = join(app.home, "data", "app.morfanto.morfanto", "modelli");
  mkdirSync(models, { recursive: true });
  execFileSync(join(binDir, "morfanto-whisper-model"), [join(models, "ggml-tiny.bin")]);
  const folder = join(app.home, "registrazioni");
  mkdirSync(folder);
  const text = join(folder, "testo.txt");
  writeFileSync(text, "Buongiorno a tutti, questa è una prova della trascrizione.");
  const recording = join(folder, "saluto parlato.wav");
  execFileSync(join(binDir, "morfanto-say"), ["-v", "Italian", "-r", "170", "-o", recording, "-f", text]);

  const nav = By.xpath("//button[contains(@class,'nav')][normalize-space()='Trascrivi']");
  await until("the sidebar", async () => ((await app.driver.findElements(nav)).length === 1 ? true : undefined), 60_000);
  await app.driver.findElement(nav).click();
  await until("the view", async () => ((await app.driver.findElements(By.css(".filepick button"))).length ? true : undefined), 30_000);
  await app.driver.findElement(By.css(".filepick button")).click();
  // Answer the open dialog the view asked for once it shows.
  await until("the open dialog", async () => ((await app.invoke<{ found: boolean }>("e2e_dialog", { response: "none" })).found ? true : undefined), 60_000);
  await app.invoke("e2e_dialog", { response: "accept", paths: [recording] });
  await until("the chosen file", async () => ((await app.driver.findElements(By.css(".filelist .fname"))).length ? true : undefined), 30_000);
  expect(await app.driver.findElement(By.css(".filelist .fname")).getAttribute("textContent")).toBe("saluto parlato.wav");

  await app.driver.findElement(By.xpath("//label[span[normalize-space()='Modello']]/select/option[@value='tiny']")).click();
  await app.driver.findElement(By.xpath("//button[starts-with(normalize-space(),'Trascrivi')][contains(@class,'primary')]")).click();

  const job = await until("the transcription to end", async () => {
    const jobs = await app.page<ToolJob[]>("return window.__morfanto.getState().toolJobs;");
    const status = jobs[0]?.job.status;
    return status && status !== "queued" && status !== "running" ? jobs[0] : undefined;
  }, 300_000);
  expect(job).toMatchObject({ type: "transcribe", label: "saluto parlato.wav" });
  expect(job.job.error).toBeUndefined();
  const srt = join(folder, "saluto parlato.srt");
  const txt = join(folder, "saluto parlato.txt");
  expect(job.job).toMatchObject({ status: "done", outputs: [srt, txt] });
  expect(readFileSync(srt, "utf8")).toMatch(/^1\n00:00:\d\d,\d{3} --> 00:00:\d\d,\d{3}\n/);
  expect(readFileSync(txt, "utf8")).toMatch(/\n$/);
  const row = app.driver.findElement(By.css(".tool-job.done"));
  expect(await row.findElement(By.css(".row-status")).getAttribute("textContent")).toContain("Completato");
}, 420_000);
