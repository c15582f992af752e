// File drags forwarded to the page, and local media shown from file URLs.
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import type { DragEventSeen } from "./support/drag_events.js";
import { AppSession } from "./support/session.js";

let app: AppSession;
beforeAll(async () => {
  app = await AppSession.start();
});
afterAll(async () => {
  await app?.quit();
});

describe("file drags", () => {
  it("forwards enter, over and drop with local paths; a leave just before the drop is dropped", async () => {
    const steps = [
      { kind: "motion", x: 10, y: 20 },
      {
        kind: "data",
        uris: ["file:///tmp/a%20b.mp4", "file:///tmp/citt%C3%A0%20%231.mov", "https://example.org/x"],
      },
      { kind: "motion", x: 30, y: 40 },
      { kind: "leave" },
      { kind: "drop", x: 31, y: 41 },
      // A second drag that leaves without dropping.
      { kind: "motion", x: 5, y: 6 },
      { kind: "data", uris: ["file:///tmp/c.wav"] },
      { kind: "leave" },
    ];
    const { events, scale } = await app.page<{ events: DragEventSeen[]; scale: number }>(
      `const events = [];
       const stop = t.onFileDrag((e) => events.push(e));
       await t.invoke("e2e_drag", { steps: args[0] });
       const deadline = Date.now() + 60000;
       while (!events.some((e) => e.type === "leave") && Date.now() < deadline)
         await new Promise((r) => setTimeout(r, 20));
       stop();
       return { events, scale: window.devicePixelRatio };`,
      steps,
    );
    const at = (x: number, y: number) => ({ x: x * scale, y: y * scale });
    const paths = ["/tmp/a b.mp4", "/tmp/città #1.mov"];
    expect(events).toEqual([
      { type: "enter", paths, position: at(10, 20) },
      { type: "over", position: at(30, 40) },
      { type: "drop", paths, position: at(31, 41) },
      { type: "enter", paths: ["/tmp/c.wav"], position: at(5, 6) },
      { type: "leave" },
    ]);
  });

  it("stops telling a listener once it stops listening", async () => {
    const counts = await app.page<number[]>(
      `let first = 0, second = 0;
       const stopFirst = t.onFileDrag(() => first++);
       const stopSecond = t.onFileDrag(() => second++);
       stopFirst();
       await t.invoke("e2e_drag", { steps: [
         { kind: "motion", x: 1, y: 1 }, { kind: "data", uris: ["file:///tmp/x"] },
         { kind: "drop", x: 1, y: 1 } ] });
       const deadline = Date.now() + 60000;
       while (second < 2 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
       stopSecond();
       return [first, second];`,
    );
    expect(counts).toEqual([0, 2]);
  });
});

describe("local media", () => {
  const folder = () => join(app.home, "media città #1");

  it("plays and seeks a video from its file URL", async () => {
    mkdirSync(folder(), { recursive: true });
    const clip = join(folder(), "clip è 100%.mp4");
    execFileSync("ffmpeg", [
      "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=4",
      "-c:v", "libx264", "-pix_fmt", "yuv420p", "-g", "25", "-movflags", "+faststart", clip,
    ]);
    const result = await app.page<{ url: string; duration: number; width: number; after: number }>(
      `const url = t.mediaUrl(args[0]);
       const video = document.createElement("video");
       video.muted = true;
       document.body.appendChild(video);
       const once = (name) => new Promise((ok, fail) => {
         video.addEventListener(name, ok, { once: true });
         video.addEventListener("error", () => fail(new Error("media error " + (video.error && video.error.code))), { once: true });
       });
       const loaded = once("loadedmetadata");
       video.src = url;
       await loaded;
       const seeked = once("seeked");
       video.currentTime = 2.5;
       await seeked;
       const out = { url, duration: video.duration, width: video.videoWidth, after: video.currentTime };
       video.remove();
       return out;`,
      clip,
    );
    expect(result.url).toBe(
      "file://" + clip.split("/").map(encodeURIComponent).join("/"),
    );
    expect(result.duration).toBeCloseTo(4, 1);
    expect(result.width).toBe(320);
    expect(result.after).toBeCloseTo(2.5, 1);
  });

  it("shows an image from its file URL", async () => {
    mkdirSync(folder(), { recursive: true });
    const picture = join(folder(), "foto è.png");
    execFileSync("ffmpeg", [
      "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=64x48", "-frames:v", "1", picture,
    ]);
    const size = await app.page<number[]>(
      `const img = new Image();
       const loaded = new Promise((ok, fail) => { img.onload = ok; img.onerror = () => fail(new Error("image error")); });
       img.src = t.mediaUrl(args[0]);
       await loaded;
       return [img.naturalWidth, img.naturalHeight];`,
      picture,
    );
    expect(size).toEqual([64, 48]);
  });
});
