// Dropping files on the page through the shell's drag, as a drag from the desktop arrives.
import { AppSession, until } from "./session.js";

/** Drops the files at the centre of the first element the selector finds. */
export async function dropFilesOn(app: AppSession, selector: string, paths: string[]): Promise<void> {
  await app.page(
    `const box = document.querySelector(args[0]).getBoundingClientRect();
     const x = Math.round(box.left + box.width / 2), y = Math.round(box.top + box.height / 2);
     await t.invoke("e2e_drag", { steps: [
       { kind: "motion", x, y }, { kind: "data", uris: args[1] }, { kind: "drop", x, y } ] });`,
    selector,
    paths.map((path) => "file://" + path.split("/").map(encodeURIComponent).join("/")),
  );
}

/** Drops the files on the view's file picker and waits until its list shows every one. */
export async function dropOnFilePicker(app: AppSession, paths: string[]): Promise<void> {
  await dropFilesOn(app, ".filepick", paths);
  await until("the dropped files", async () =>
    (await app.driver.findElements({ css: ".filelist .fname" })).length === paths.length ? true : undefined, 60_000);
}
