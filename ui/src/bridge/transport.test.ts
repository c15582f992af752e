import { afterEach, describe, expect, it, vi } from "vitest";
import {
  Channel,
  CommandError,
  createChannel,
  deliver,
  fileUrl,
  invoke,
  invokeRaw,
  onFileDrag,
  openDialog,
  saveDialog,
  type FileDragEvent,
  type ShellDelivery,
} from "./transport";

type Sent = { url: string; init: RequestInit };

function answerWith(response: Response): Sent[] {
  const sent: Sent[] = [];
  vi.stubGlobal("fetch", async (url: string, init: RequestInit) => {
    sent.push({ url, init });
    return response;
  });
  return sent;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("invoke", () => {
  it("posts the JSON arguments to /ipc/<name>, channels as their ids", async () => {
    const sent = answerWith(Response.json({ ok: 1 }));
    const channel = createChannel(() => {});
    expect(await invoke("ffmpeg_run", { id: "p1", args: ["-y"], onProgress: channel })).toEqual({
      ok: 1,
    });
    expect(sent[0].url).toBe("/ipc/ffmpeg_run");
    expect(sent[0].init.method).toBe("POST");
    expect(sent[0].init.headers).toEqual({ "Content-Type": "application/json" });
    expect(JSON.parse(sent[0].init.body as string)).toEqual({
      id: "p1",
      args: ["-y"],
      onProgress: { __channel: channel.id },
    });
    channel.close();
  });

  it("encodes the name so that it arrives byte for byte", async () => {
    const sent = answerWith(Response.json(null));
    await invoke("a b/ç?", {});
    expect(sent[0].url).toBe("/ipc/a%20b%2F%C3%A7%3F");
  });

  it("hands bytes on as a byte array", async () => {
    answerWith(
      new Response(new Uint8Array([0, 255, 7]), {
        headers: { "Content-Type": "application/octet-stream" },
      }),
    );
    const bytes = await invoke<Uint8Array>("fs_read_bytes", { path: "/x" });
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect([...bytes]).toEqual([0, 255, 7]);
  });

  it.each([
    ["null", null],
    ['"testo"', "testo"],
    ["[1,2]", [1, 2]],
  ])("hands JSON %s on as its value", async (body, value) => {
    answerWith(new Response(body, { headers: { "Content-Type": "application/json" } }));
    expect(await invoke("x")).toEqual(value);
  });

  it("rejects with the error text unchanged", async () => {
    answerWith(
      new Response("/tmp/è: No such file or directory (os error 2)", {
        status: 500,
        headers: { "Content-Type": "text/plain; charset=utf-8" },
      }),
    );
    const error = await invoke("fs_read_text", { path: "/tmp/è" }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(CommandError);
    expect((error as Error).message).toBe("/tmp/è: No such file or directory (os error 2)");
  });

  it("turns a failed fetch into a CommandError", async () => {
    vi.stubGlobal("fetch", async () => {
      throw new TypeError("Load failed");
    });
    await expect(invoke("x")).rejects.toEqual(new CommandError("Load failed"));
  });
});

describe("invokeRaw", () => {
  it("posts the bytes with the headers and the raw content type", async () => {
    const sent = answerWith(Response.json(null));
    const body = new Uint8Array([1, 2, 3]);
    await invokeRaw("fs_write_bytes", body, { "x-path": "%2Ftmp%2Fa" });
    expect(sent[0].url).toBe("/ipc/fs_write_bytes");
    expect(sent[0].init.body).toBe(body);
    expect(sent[0].init.headers).toEqual({
      "x-path": "%2Ftmp%2Fa",
      "Content-Type": "application/octet-stream",
    });
  });

  it.each(["content-type", "CONTENT-TYPE", "Content-type"])(
    "sends the raw content type alone when the caller names %s",
    async (name) => {
      const sent = answerWith(Response.json(null));
      await invokeRaw("fs_write_bytes", new Uint8Array([1]), { [name]: "text/plain", "x-a": "1" });
      expect(sent[0].init.headers).toEqual({
        "x-a": "1",
        "Content-Type": "application/octet-stream",
      });
    },
  );
});

describe("deliver", () => {
  it("hands channel messages to their own channel in order", () => {
    const first: unknown[] = [];
    const second: unknown[] = [];
    const a = new Channel((m) => first.push(m));
    const b = new Channel((m) => second.push(m));
    deliver([
      { channel: a.id, message: 1 },
      { channel: b.id, message: "x" },
      { channel: a.id, message: 2 },
    ]);
    expect(first).toEqual([1, 2]);
    expect(second).toEqual(["x"]);
    a.close();
    deliver([{ channel: a.id, message: 3 }]);
    expect(first).toEqual([1, 2]);
    b.close();
  });

  it("turns shell events into file-drag events", () => {
    const events: FileDragEvent[] = [];
    const stop = onFileDrag((e) => events.push(e));
    deliver([
      { event: "enter", payload: { paths: ["/a b"], position: { x: 2, y: 4 } } },
      { event: "over", payload: { position: { x: 6, y: 8 } } },
      { event: "leave", payload: {} },
    ]);
    stop();
    deliver([{ event: "leave", payload: {} }]);
    expect(events).toEqual([
      { type: "enter", paths: ["/a b"], position: { x: 2, y: 4 } },
      { type: "over", position: { x: 6, y: 8 } },
      { type: "leave" },
    ]);
  });

  it("goes on with the batch past a handler that throws, and reports the error afterwards", () => {
    const scheduled: (() => void)[] = [];
    vi.stubGlobal("queueMicrotask", (task: () => void) => scheduled.push(task));
    const failure = new Error("guasto");
    const got: unknown[] = [];
    const events: FileDragEvent[] = [];
    const failing = new Channel(() => {
      throw failure;
    });
    const working = new Channel((m) => got.push(m));
    const stopFailing = onFileDrag(() => {
      throw failure;
    });
    const stop = onFileDrag((e) => events.push(e));
    expect(() =>
      deliver([
        { channel: failing.id, message: 1 },
        { channel: working.id, message: 2 },
        { event: "leave", payload: {} },
        { channel: working.id, message: 3 },
      ]),
    ).not.toThrow();
    stop();
    stopFailing();
    failing.close();
    working.close();
    expect(got).toEqual([2, 3]);
    expect(events).toEqual([{ type: "leave" }]);
    expect(scheduled).toHaveLength(2);
    for (const task of scheduled) expect(task).toThrow(failure);
  });

  it("is what the shell calls on the page", () => {
    expect(window.__morfantoShell?.receivers).toContain(deliver);
  });

  it("shares deliveries and channel numbers with another copy of the module in the page", () => {
    const shell = window.__morfantoShell!;
    const seenByOtherCopy: ShellDelivery[][] = [];
    const otherCopy = (entries: ShellDelivery[]) => seenByOtherCopy.push(entries);
    shell.receivers.push(otherCopy);
    const otherCopysChannel = shell.nextChannelId++;
    const got: unknown[] = [];
    const mine = createChannel((m) => got.push(m));
    expect(mine.id).toBeGreaterThan(otherCopysChannel);
    shell.deliver([
      { channel: mine.id, message: "a" },
      { channel: otherCopysChannel, message: "b" },
    ]);
    expect(got).toEqual(["a"]);
    expect(seenByOtherCopy).toHaveLength(1);
    shell.receivers.splice(shell.receivers.indexOf(otherCopy), 1);
  });
});

describe("dialogs", () => {
  it("post their options and answer with the chosen path or paths", async () => {
    const sent = answerWith(Response.json(["/a", "/b"]));
    const filters = [{ name: "Immagini", extensions: ["png"] }];
    expect(await openDialog({ multiple: true, filters })).toEqual(["/a", "/b"]);
    expect(sent[0].url).toBe("/shell/dialog/open");
    expect(JSON.parse(sent[0].init.body as string)).toEqual({ multiple: true, filters });
    answerWith(Response.json(null));
    expect(await saveDialog({ defaultPath: "/tmp/x.cube" })).toBeNull();
  });
});

describe("fileUrl", () => {
  it.each([
    ["/tmp/clip.mp4", "file:///tmp/clip.mp4"],
    ["/tmp/città è/100% #1?.mp4", "file:///tmp/citt%C3%A0%20%C3%A8/100%25%20%231%3F.mp4"],
  ])("%s gives %s", (path, url) => {
    expect(fileUrl(path)).toBe(url);
    expect(decodeURIComponent(new URL(url).pathname)).toBe(path);
  });
});
