// The command bridge in the real window: JSON and raw calls, answers, rejections and channels.
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { AppSession, PageError } from "./support/session.js";

let app: AppSession;
beforeAll(async () => {
  app = await AppSession.start();
});
afterAll(async () => {
  await app?.quit();
});

async function rejection(promise: Promise<unknown>): Promise<PageError> {
  const error = await promise.then(
    () => undefined,
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(PageError);
  return error as PageError;
}

describe("window", () => {
  it("is titled Morfanto, 1280 x 820 with a 980 x 640 minimum and an icon, showing the page", async () => {
    const facts = await app.invoke<Record<string, unknown>>("e2e_window");
    expect(facts).toMatchObject({
      title: "Morfanto",
      width: 1280,
      height: 820,
      minWidth: 980,
      minHeight: 640,
      hasIcon: true,
    });
    expect(await app.driver.getCurrentUrl()).toBe("morfanto://localhost/");
    expect(await app.page("return document.getElementById('root') !== null;")).toBe(true);
  });

  it("cannot be made smaller than the minimum", async () => {
    const window = app.driver.manage().window();
    await window.setRect({ width: 600, height: 400 });
    const rect = await window.getRect();
    expect(rect.width).toBeGreaterThanOrEqual(980);
    expect(rect.height).toBeGreaterThanOrEqual(640);
    await window.setRect({ width: 1280, height: 820 });
  });

  it("refuses navigation away from the app and new windows", async () => {
    const handles = await app.driver.getAllWindowHandles();
    await app.page(`
      location.href = "file:///etc/hostname";
      window.open("https://example.org/", "_blank");
      await new Promise((r) => setTimeout(r, 500));`);
    expect(await app.driver.getCurrentUrl()).toBe("morfanto://localhost/");
    expect(await app.driver.getAllWindowHandles()).toEqual(handles);
  });
});

describe("shell requests", () => {
  it("refuses shell requests other than the dialogs, and commands by any method but POST", async () => {
    const statuses = await app.page<number[]>(
      `const ask = (path, method) => fetch(path, { method, headers: { "Content-Type": "application/json" },
         body: method === "POST" ? "{}" : undefined }).then((r) => r.status);
       return [await ask("/shell/window/set_size", "POST"), await ask("/shell/dialog/message", "POST"),
               await ask("/ipc/kill_process", "GET"), await ask("/index.html", "POST")];`,
    );
    expect(statuses.every((status) => status >= 400)).toBe(true);
  });

  it("answers HEAD as GET without the body", async () => {
    const answers = await app.page<Record<string, unknown>[]>(
      `const ask = async (path, method) => {
         const r = await fetch(path, { method });
         return { status: r.status, type: r.headers.get("content-type"),
                  size: (await r.arrayBuffer()).byteLength };
       };
       return [await ask("/", "GET"), await ask("/", "HEAD"), await ask("/manca.js", "HEAD")];`,
    );
    const [get, head, missing] = answers;
    expect(get.status).toBe(200);
    expect(get.size).toBeGreaterThan(0);
    expect(head).toEqual({ status: 200, type: get.type, size: 0 });
    expect(missing).toMatchObject({ status: 404, size: 0 });
  });
});

describe("commands", () => {
  it("answers a JSON call with its JSON value", async () => {
    expect(await app.invoke("kill_process", { id: "e2e-never-started" })).toBeNull();
  });

  it("rejects with the command's error text, accents intact", async () => {
    const error = await rejection(app.invoke("kill_process", {}));
    expect(error.pageName).toBe("CommandError");
    expect(error.message).toBe("Il comando kill_process manca dell'argomento `id`");
  });

  it.each([
    ["Kill_process", "Comando Kill_process non trovato"],
    ["kill_process ", "Comando kill_process  non trovato"],
    ["perché/ø", "Comando perché/ø non trovato"],
  ])("rejects the unknown name %j naming it", async (name, text) => {
    const error = await rejection(app.invoke(name, { id: "x" }));
    expect(error.message).toBe(text);
  });

  // The shell reads a body in chunks of 64 KiB growing to 1 MiB: exactly one chunk, one and a
  // bit, and many with a short last one.
  it.each([65536, 70000, 3 * 1024 * 1024 + 5])(
    "passes a raw byte body of %i bytes and its headers; an accented x-path arrives percent-encoded",
    async (size) => {
      const path = "/tmp/città è/100% #1.bin";
      const arrived = await app.page<{ size: number; fnv1a: number; headers: Record<string, string> }>(
        `const bytes = new Uint8Array(args[1]).map((_, i) => (i * 13 + 5) & 255);
         return t.invokeRaw("e2e_sink", bytes, { "x-path": encodeURIComponent(args[0]) });`,
        path,
        size,
      );
      let fnv = 2166136261;
      for (let i = 0; i < size; i++) fnv = Math.imul(fnv ^ ((i * 13 + 5) & 255), 16777619) >>> 0;
      expect(arrived.size).toBe(size);
      expect(arrived.fnv1a).toBe(fnv);
      expect(decodeURIComponent(arrived.headers["x-path"])).toBe(path);
      expect(arrived.headers["Content-Type"]).toBe("application/octet-stream");
    },
  );

  it("takes an empty byte body as a raw body, not as JSON", async () => {
    const arrived = await app.page<{ size: number }>(
      `return t.invokeRaw("e2e_sink", new Uint8Array(0), { "x-path": "a" });`,
    );
    expect(arrived.size).toBe(0);
  });

  it("hands a bytes answer on as a byte array", async () => {
    const summary = await app.page<{ isBytes: boolean; length: number; wrong: number }>(
      `const bytes = await t.invoke("e2e_bytes", { size: 300001 });
       let wrong = 0;
       for (let i = 0; i < bytes.length; i++) if (bytes[i] !== ((i * 31 + 7) & 255)) wrong++;
       return { isBytes: bytes instanceof Uint8Array, length: bytes.length, wrong };`,
    );
    expect(summary).toEqual({ isBytes: true, length: 300001, wrong: 0 });
  });
});

describe("channels", () => {
  it("delivers messages from two threads in the order sent, all before the answer", async () => {
    const result = await app.page<{ answer: number; atAnswer: number; inOrder: boolean }>(
      `const seen = [];
       const channel = t.createChannel((m) => seen.push(m.seq));
       const answer = await t.invoke("e2e_burst", { count: 1500, onProgress: channel });
       const atAnswer = seen.length;
       channel.close();
       return { answer, atAnswer, inOrder: seen.every((seq, i) => seq === i) };`,
    );
    expect(result).toEqual({ answer: 3000, atAnswer: 3000, inOrder: true });
  });

  it("keeps the channels of concurrent calls apart", async () => {
    const counts = await app.page<number[]>(
      `const seen = [[], []];
       const calls = [0, 1].map((k) => {
         const channel = t.createChannel((m) => seen[k].push(m.seq));
         return t.invoke("e2e_burst", { count: 200 * (k + 1), onProgress: channel });
       });
       await Promise.all(calls);
       return seen.map((s) => (s.every((seq, i) => seq === i) ? s.length : -1));`,
    );
    expect(counts).toEqual([400, 800]);
  });
});

describe("file commands through the bridge", () => {
  it("writes raw bytes to an accented path given in x-path and reads them back as bytes", async () => {
    const folder = join(app.home, "uscita città");
    mkdirSync(folder, { recursive: true });
    const path = join(folder, "perché 100% #1.bin");
    const summary = await app.page<{ length: number; same: boolean }>(
      `const bytes = new Uint8Array(100000).map((_, i) => (i * 7 + 3) & 255);
       const written = await t.invokeRaw("fs_write_bytes", bytes, { "x-path": encodeURIComponent(args[0]) });
       if (written !== null) throw new Error("unexpected answer " + JSON.stringify(written));
       const back = await t.invoke("fs_read_bytes", { path: args[0] });
       return { length: back.length, same: back instanceof Uint8Array && back.every((b, i) => b === bytes[i]) };`,
      path,
    );
    expect(summary).toEqual({ length: 100000, same: true });
    const onDisk = readFileSync(path);
    expect(onDisk.length).toBe(100000);
    expect(onDisk[99999]).toBe((99999 * 7 + 3) & 255);
  });

  it("answers data_dir with the data folder named by the identifier", async () => {
    expect(await app.invoke("data_dir")).toBe(join(app.home, "data", "app.morfanto.morfanto"));
  });
});

describe("a real progress channel", () => {
  it("brings ffmpeg_run's seconds in order, all before its answer", async () => {
    const result = await app.page<{ answer: unknown; seconds: number[] }>(
      `const seconds = [];
       const channel = t.createChannel((s) => seconds.push(s));
       const answer = await t.invoke("ffmpeg_run", { id: "e2e-progress", args: args[0], onProgress: channel });
       const atAnswer = seconds.slice();
       channel.close();
       return { answer, seconds: atAnswer };`,
      ["-hide_banner", "-y", "-nostdin", "-progress", "pipe:1", "-nostats", "-f", "lavfi", "-i",
       "testsrc=size=160x120:rate=25:duration=8", "-f", "null", "-"],
    );
    expect(result.answer).toBeNull();
    expect(result.seconds.length).toBeGreaterThan(0);
    expect(result.seconds.every((s, i) => i === 0 || s >= result.seconds[i - 1])).toBe(true);
    // The last progress report ffmpeg writes is for the whole output, and it arrives first.
    expect(result.seconds.at(-1)).toBeCloseTo(8, 0);
  });
});
