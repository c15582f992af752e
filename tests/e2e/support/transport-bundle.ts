// The page's transport module, bundled for injection: the tests use the real module the
// interface uses, exposed as window.__transport.
import { build } from "esbuild";
import { resolve } from "node:path";

let bundle: Promise<string> | undefined;

export function transportBundle(): Promise<string> {
  bundle ??= build({
    entryPoints: [resolve(import.meta.dirname, "../../../ui/src/bridge/transport.ts")],
    bundle: true,
    format: "iife",
    globalName: "__transport",
    write: false,
    target: "es2020",
  }).then((result) => `${result.outputFiles[0].text}\nwindow.__transport = __transport;`);
  return bundle;
}
