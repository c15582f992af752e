// The concat demuxer's list file. Each path is written inside single quotes, in which the demuxer
// takes every character as it is; the two that quotes cannot hold are written outside them, each
// escaped by a backslash: "'" becomes '\'' and "\" becomes '\\'. A line break cannot be written
// at all (the list is read line by line), so such paths never reach the list.

/** True when a path can be written into the list without changing its meaning. */
export function fitsConcatList(path: string): boolean {
  return !/[\r\n]/.test(path);
}

function quoted(path: string): string {
  return "'" + path.replace(/['\\]/g, (character) => `'\\${character}'`) + "'";
}

/** The whole list: the header, then one "file" line per path, each ending with "\n". */
export function concatList(paths: readonly string[]): string {
  for (const path of paths) {
    if (!fitsConcatList(path)) throw new Error(`Percorso non valido per l'elenco di unione: ${path}`);
  }
  return ['ffconcat version 1.0', ...paths.map((path) => `file ${quoted(path)}`)]
    .map((line) => line + '\n')
    .join('');
}
