// Ids of cancellable core runs: "p", the time in ms in base 36, then a page-wide counter in
// base 36, so two ids made in the same millisecond still differ.
let counter = 0;

export function makeJobId(now: number = Date.now()): string {
  const id = 'p' + now.toString(36) + counter.toString(36);
  counter += 1;
  return id;
}
