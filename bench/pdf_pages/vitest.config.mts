// Runs a measuring script with vitest (for its TypeScript support and the end-to-end session
// helper): measure.ts by default, or the one BENCH_FILE names. They report numbers and assert only
// that the work was done.
export default {
  test: {
    include: [process.env.BENCH_FILE ?? "measure.ts"],
    globals: true,
    testTimeout: 1_800_000,
    hookTimeout: 300_000,
  },
};
