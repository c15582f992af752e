import { defineConfig } from "vitest/config";

// One application window at a time; generous limits for a loaded machine.
export default defineConfig({
  test: {
    include: ["*.test.ts"],
    fileParallelism: false,
    testTimeout: 180_000,
    hookTimeout: 180_000,
  },
});
