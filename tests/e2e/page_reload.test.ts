// A reloaded page numbers its channels from the start again: the calls of the page before must
// not reach the new page's channels.
import { afterAll, beforeAll, expect, it } from "vitest";
import { AppSession } from "./support/session.js";

let app: AppSession;
beforeAll(async () => {
  app = await AppSession.start();
});
afterAll(async () => {
  await app
    ?.page(
      `for (const id of args[0]) await t.invoke("kill_process", { id }).catch(() => {});`,
      ["e2e-reload-old", "e2e-reload-new"],
    )
    .catch(() => {});
  await app?.quit();
});

// ffmpeg in real time reports its progress about twice a second for ten minutes.
// prettier-ignore
const longRun = ["-hide_banner", "-nostdin", "-progress", "pipe:1", "-nostats", "-re", "-f",
  "lavfi", "-i", "anullsrc", "-t", "600", "-f", "null", "-"];

it("drops the messages of a call made by the page before a reload", async () => {
  const oldChannel = await app.page<number>(
    `const seconds = [];
     const channel = t.createChannel((s) => seconds.push(s));
     t.invoke("ffmpeg_run", { id: "e2e-reload-old", args: args[0], onProgress: channel }).catch(() => {});
     const deadline = Date.now() + 60000;
     while (seconds.length === 0 && Date.now() < deadline) await new Promise((r) => setTimeout(r, 20));
     if (seconds.length === 0) throw new Error("no progress from the first run");
     return channel.id;`,
    longRun,
  );

  await app.reload();

  // Channels of the new page up to the old call's number, then a run of the new page's own: while
  // it reports two seconds of progress, real time, the old run reports too; none of that may arrive.
  const result = await app.page<{ ids: number[]; strays: unknown[]; own: number }>(
    `const strays = [];
     const ids = [];
     const channels = [];
     while (ids.length === 0 || ids.at(-1) < args[0]) {
       const channel = t.createChannel((m) => strays.push([channel.id, m]));
       channels.push(channel);
       ids.push(channel.id);
     }
     const own = [];
     const channel = t.createChannel((s) => own.push(s));
     t.invoke("ffmpeg_run", { id: "e2e-reload-new", args: args[1], onProgress: channel }).catch(() => {});
     const deadline = Date.now() + 60000;
     while ((own.length === 0 || own.at(-1) - own[0] < 2) && Date.now() < deadline)
       await new Promise((r) => setTimeout(r, 20));
     return { ids, strays, own: own.length === 0 ? 0 : own.at(-1) - own[0] };`,
    oldChannel,
    longRun,
  );
  expect(result.ids).toContain(oldChannel);
  expect(result.own).toBeGreaterThanOrEqual(2);
  expect(result.strays).toEqual([]);
});
