import { defineConfig } from "vitest/config";

// The installed application (packaging/tests/installed_window.sh lays out the tree and starts
// this on a virtual display of its own).
export default defineConfig({
  test: {
    include: ["installed_app.ts"],
    fileParallelism: false,
    testTimeout: 180_000,
    hookTimeout: 180_000,
  },
});
