// Runs the measuring script with vitest (for its TypeScript support and the end-to-end session
// helper); it reports numbers and asserts only that both sides did the work.
export default {
  test: {
    include: ["measure.ts"],
    globals: true,
    testTimeout: 1_800_000,
    hookTimeout: 300_000,
  },
};
