// File drags made with the pointer through the X server reach the page through GTK's own drag
// signals on the web view.
import { afterAll, beforeAll, expect, it } from "vitest";
import type { DragEventSeen } from "./support/drag_events.js";
import { AppSession } from "./support/session.js";

let app: AppSession;
beforeAll(async () => {
  app = await AppSession.start();
});
afterAll(async () => {
  await app?.quit();
});

// The events of one drag, up to its drop or leave; `ends` false for a drag the page never hears of.
async function drag(
  uris: string[],
  steps: { x: number; y: number }[],
  releaseOnSource: boolean,
  ends = true,
) {
  return app.page<{ events: DragEventSeen[]; scale: number }>(
    `const events = [];
     const stop = t.onFileDrag((e) => events.push(e));
     await t.invoke("e2e_pointer_drag", { uris: args[0], steps: args[1], releaseOnSource: args[2] });
     const deadline = Date.now() + 60000;
     while (args[3] && !events.some((e) => e.type === "drop" || e.type === "leave") && Date.now() < deadline)
       await new Promise((r) => setTimeout(r, 20));
     stop();
     return { events, scale: window.devicePixelRatio };`,
    uris,
    steps,
    releaseOnSource,
    ends,
  );
}

const steps = [
  { x: 300, y: 200 },
  { x: 320, y: 220 },
  { x: 340, y: 240 },
  { x: 360, y: 260 },
];

it("forwards a drop of files as enter, over and drop with their paths, and no leave", async () => {
  const { events, scale } = await drag(
    ["file:///tmp/primo%20file.mp4", "file:///tmp/citt%C3%A0.wav"],
    steps,
    false,
  );
  const paths = ["/tmp/primo file.mp4", "/tmp/città.wav"];
  expect(events[0]).toMatchObject({ type: "enter", paths });
  expect(events.length).toBeGreaterThan(2);
  expect(events.slice(1, -1).every((e) => e.type === "over")).toBe(true);
  const last = { x: 360 * scale, y: 260 * scale };
  expect(events.at(-2)).toEqual({ type: "over", position: last });
  expect(events.at(-1)).toEqual({ type: "drop", paths, position: last });
});

it("forwards a drag that leaves the window as enter, over and leave", async () => {
  const { events } = await drag(["file:///tmp/a.png"], steps, true);
  expect(events[0]).toMatchObject({ type: "enter", paths: ["/tmp/a.png"] });
  expect(events.at(-1)).toEqual({ type: "leave" });
  expect(events.some((e) => e.type === "drop")).toBe(false);
});

it("forwards a file drag afresh after a drop of something other than files", async () => {
  const link = await drag(["https://example.com/pagina"], steps, false, false);
  expect(link.events).toEqual([]);
  const { events } = await drag(["file:///tmp/b.png"], steps, true);
  expect(events[0]).toMatchObject({ type: "enter", paths: ["/tmp/b.png"] });
  expect(events.length).toBeGreaterThan(2);
  expect(events.slice(1, -1).every((e) => e.type === "over")).toBe(true);
  expect(events.at(-1)).toEqual({ type: "leave" });
  expect(await app.driver.getCurrentUrl()).toBe("morfanto://localhost/");
});
