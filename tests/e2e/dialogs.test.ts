// The dialog service in the real window: the dialogs the page asks for, and their answers.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, expect, it } from "vitest";
import { AppSession } from "./support/session.js";

let app: AppSession;
let folder: string;
beforeAll(async () => {
  app = await AppSession.start();
  folder = join(app.home, "scelte città");
  mkdirSync(join(folder, "sotto cartella"), { recursive: true });
  for (const name of ["uno.png", "DUE.JPG", "tre è.mp4"]) writeFileSync(join(folder, name), "x");
});
afterAll(async () => {
  await app?.quit();
});

type Facts = {
  found: boolean;
  title: string;
  action: string;
  multiple: boolean;
  modal: boolean;
  hasParent: boolean;
  currentName: string | null;
  currentFolder: string | null;
  filters: { name: string; patterns: string[] }[];
};

// Opens the dialog from the page, waits until it shows (and, given a default path, has settled
// on a folder), answers it, and returns its set-up and answer.
async function dialog(kind: "open" | "save", options: { defaultPath?: string }, response: object) {
  return app.page<{ facts: Facts; chosen: unknown }>(
    `const pending = args[0] === "open" ? t.openDialog(args[1]) : t.saveDialog(args[1]);
     const deadline = Date.now() + 60000;
     for (;;) {
       const peek = await t.invoke("e2e_dialog", { response: "none" });
       const settled = peek.found && (!args[1].defaultPath || peek.currentFolder !== null);
       if (settled || Date.now() > deadline) break;
       await new Promise((r) => setTimeout(r, 20));
     }
     const facts = await t.invoke("e2e_dialog", args[2]);
     return { facts, chosen: await pending };`,
    kind,
    options,
    response,
  );
}

it("opens one file with name and extension filters in both cases", async () => {
  const path = join(folder, "DUE.JPG");
  const { facts, chosen } = await dialog(
    "open",
    { filters: [{ name: "Immagini", extensions: ["png", "jpg"] }], defaultPath: folder },
    { response: "accept", paths: [path] },
  );
  expect(facts).toMatchObject({
    found: true,
    action: "open",
    multiple: false,
    modal: true,
    hasParent: true,
    currentFolder: folder,
    filters: [{ name: "Immagini", patterns: ["*.png", "*.PNG", "*.jpg", "*.JPG"] }],
  });
  expect(chosen).toBe(path);
});

it("opens several files as a list", async () => {
  const pair = join(folder, "coppia");
  mkdirSync(pair);
  const paths = [join(pair, "primo è.wav"), join(pair, "secondo.wav")];
  for (const path of paths) writeFileSync(path, "x");
  const { facts, chosen } = await dialog(
    "open",
    { multiple: true, defaultPath: pair },
    { response: "accept", selectAllOf: 2 },
  );
  expect(facts.multiple).toBe(true);
  expect((chosen as string[]).slice().sort()).toEqual(paths);
});

it("opens a folder", async () => {
  const path = join(folder, "sotto cartella");
  const { facts, chosen } = await dialog(
    "open",
    { directory: true, defaultPath: folder },
    { response: "accept", paths: [path] },
  );
  expect(facts.action).toBe("folder");
  expect(chosen).toBe(path);
});

it("saves with the default path filled in", async () => {
  const { facts, chosen } = await dialog(
    "save",
    { defaultPath: join(folder, "uscita è.cube"), filters: [{ name: "LUT", extensions: ["cube"] }] },
    { response: "accept", paths: [join(folder, "nuovo nome.cube")] },
  );
  expect(facts).toMatchObject({
    action: "save",
    currentName: "uscita è.cube",
    currentFolder: folder,
    filters: [{ name: "LUT", patterns: ["*.cube", "*.CUBE"] }],
  });
  expect(chosen).toBe(join(folder, "nuovo nome.cube"));
});

it.each(["open", "save"] as const)("answers null when the %s dialog is cancelled", async (kind) => {
  const { facts, chosen } = await dialog(kind, { multiple: kind === "open" }, { response: "cancel" });
  expect(facts.found).toBe(true);
  expect(chosen).toBeNull();
});
