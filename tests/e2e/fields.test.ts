// Typed fields in the real window: a trim start typed to the hundredth is kept and shown as typed,
// passing through the time fields (panel and editor) changes nothing, and number fields hold to
// their limits once left while text that is no number leaves the value in use.
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { By, Key, type WebElement } from "selenium-webdriver";
import { afterEach, expect, it } from "vitest";
import { AppSession, until } from "./support/session.js";

const sessions: AppSession[] = [];

afterEach(async () => {
  for (const session of sessions.splice(0)) await session.quit();
});

/** A started window with one queued clip, probed and selected, and its settings panel. */
async function withClip(name: string): Promise<{ app: AppSession; row: WebElement; panel: WebElement }> {
  const app = await AppSession.start();
  sessions.push(app);
  const source = join(app.home, name);
  execFileSync("ffmpeg", ["-hide_banner", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=5",
    "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", source]);
  await app.page("await window.__morfanto.addFiles(args[0]);", [source]);
  const row = await until("the queue row", async () => (await app.driver.findElements(By.css(".queue .row")))[0], 60_000);
  await until("the probe", async () =>
    (await app.page<number | null>("return window.__morfanto.getState().items[0].info?.duration ?? null;")) ?? undefined, 60_000);
  await row.click();
  const panel = await app.driver.findElement(By.css(".settings-panel"));
  return { app, row, panel };
}

const fieldIn = (parent: WebElement, label: string) =>
  parent.findElement(By.xpath(`.//label[span[@class='field-label'][text()='${label}']]//input`));

const settingsOf = (app: AppSession) =>
  app.page<Record<string, unknown>>("return window.__morfanto.getState().items[0].settings;");

it("a start typed as 0:02.96 is kept and shown as typed; passing through the fields changes nothing", async () => {
  const { app, row, panel } = await withClip("gita.mp4");
  const start = await fieldIn(panel, "Inizio");
  await start.sendKeys("0:02.96", Key.ENTER);
  expect([await start.getAttribute("value"), (await settingsOf(app)).trimStart]).toEqual(["0:02.96", 2.96]);

  // Into the field and out with Tab, through "Fine" and out again, typing nothing.
  await start.click();
  await start.sendKeys(Key.TAB);
  await fieldIn(panel, "Fine").sendKeys(Key.TAB);
  expect(await start.getAttribute("value")).toBe("0:02.96");
  expect(await settingsOf(app)).toMatchObject({ trimStart: 2.96, trimEnd: null });
  expect(await panel.findElements(By.css(".warn"))).toHaveLength(0);

  // The editor's own start field, passed through and applied.
  await row.findElement(By.css("button[title='Editor: taglio e ritaglio']")).click();
  const dialog = await until("the editor", async () => (await app.driver.findElements(By.css("[role='dialog']")))[0], 30_000);
  const [editorStart] = await dialog.findElements(By.css("input.time"));
  expect(await editorStart.getAttribute("value")).toBe("0:02.96");
  await editorStart.click();
  await editorStart.sendKeys(Key.TAB);
  expect(await editorStart.getAttribute("value")).toBe("0:02.96");
  await dialog.findElement(By.xpath(".//button[normalize-space()='Applica']")).click();
  expect((await settingsOf(app)).trimStart).toBe(2.96);
}, 240_000);

it("number fields hold to their limits once left; text that is no number leaves the value in use", async () => {
  const { app, panel } = await withClip("clip.mp4");
  /** What the page holds for the input: its value, and whether it holds text that is no number. */
  const state = (input: WebElement) =>
    app.page<[string, boolean]>("return [args[0].value, args[0].validity.badInput];", input);
  /** Selects what the input holds and types over it (the chord alone, or Ctrl stays held). */
  const typeOver = async (input: WebElement, ...keys: string[]) => {
    await input.sendKeys(Key.chord(Key.CONTROL, "a"));
    await input.sendKeys(...keys);
  };

  await panel.findElement(By.xpath(".//label[span[@class='field-label'][text()='Risoluzione']]//option[@value='custom']")).click();
  const width = await until("the custom width", async () => (await panel.findElements(By.xpath(
    ".//label[span[@class='field-label'][text()='Larghezza']]//input")))[0], 30_000);
  const height = await fieldIn(panel, "Altezza");
  await width.sendKeys("640", Key.TAB);
  expect((await settingsOf(app)).customWidth).toBe(640);

  // Letters over a width of 640: the field shows them while edited, the width stays 640.
  await typeOver(width, "abc");
  expect(await state(width)).toEqual(["", true]);
  expect((await settingsOf(app)).customWidth).toBe(640);
  await width.sendKeys(Key.TAB);
  expect(await state(width)).toEqual(["640", false]);
  // Letters into the empty height: it stays "auto" and the field is empty again once left.
  await height.sendKeys("abc640", Key.TAB);
  expect(await state(height)).toEqual(["", false]);
  expect((await settingsOf(app)).customHeight).toBeNull();

  // Values outside the limits, typed and left with Tab or Enter.
  const rows: [string, string, string, string, unknown][] = [
    ["mp4-h264", "Larghezza", "-5", "customWidth", 2],
    ["mp4-h264", "Altezza", "2.5", "customHeight", 3],
    ["gif", "Larghezza", "0.001", "gifWidth", 16],
    ["gif", "Larghezza", "10000", "gifWidth", 4096],
    ["gif", "Fotogrammi/s", "0", "gifFps", 1],
    ["frames", "Un fotogramma ogni", "0", "frameInterval", 0.04],
  ];
  for (const [preset, label, typed, key, held] of rows) {
    await panel.findElement(By.css(`select option[value='${preset}']`)).click();
    const input = await until(`"${label}"`, async () => (await panel.findElements(By.xpath(
      `.//label[span[@class='field-label'][text()='${label}']]//input`)))[0], 30_000);
    await typeOver(input, typed, typed.startsWith("-") ? Key.ENTER : Key.TAB);
    expect([label, (await settingsOf(app))[key], (await state(input))[0]]).toEqual([label, held, String(held)]);
  }
}, 240_000);
