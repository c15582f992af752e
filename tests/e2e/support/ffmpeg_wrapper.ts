// An "ffmpeg" for the application's PATH that runs the real one in a way a test chooses (its
// output sent to a full disk, a file-size limit), for failures that need no root.
import { execFileSync } from "node:child_process";
import { chmodSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

/**
 * Writes `folder`/bin/ffmpeg, a bash script made of `body`, in which "$real" is the real ffmpeg,
 * and returns the folder to put first on PATH.
 */
export function ffmpegWrapper(folder: string, body: string): string {
  const real = execFileSync("sh", ["-c", "command -v ffmpeg"], { encoding: "utf8" }).trim();
  const tools = join(folder, "bin");
  mkdirSync(tools);
  const wrapper = join(tools, "ffmpeg");
  writeFileSync(wrapper, `#!/bin/bash\nreal='${real}'\n${body}`);
  chmodSync(wrapper, 0o755);
  return tools;
}
