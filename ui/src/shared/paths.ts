// Path helpers. On Linux only "/" separates the parts of a path: a backslash is an ordinary
// character of a file name ("AC\DC live.flac" is one name).

/** The last non-empty piece of the path (the path itself when none), less `ending` if it ends so. */
export function fileName(path: string, ending?: string): string {
  const pieces = path.split('/').filter((piece) => piece !== '');
  let name = pieces.length > 0 ? pieces[pieces.length - 1] : path;
  if (ending && name.endsWith(ending)) name = name.slice(0, name.length - ending.length);
  return name;
}

/** The text before the last separator; the root for a file at the root; "." for a bare name. */
export function folderOf(path: string): string {
  const at = path.lastIndexOf('/');
  if (at < 0) return '.';
  if (at === 0) return '/';
  return path.slice(0, at);
}

/** The file name's last "." and what follows it, unless that dot starts the name. */
export function suffixOf(path: string): string {
  const name = fileName(path);
  const dot = name.lastIndexOf('.');
  return dot > 0 ? name.slice(dot) : '';
}

/**
 * The extension that names a file's type: the lower-case text after the path's last ".", when it
 * is not empty and holds no "." or separator. Unlike `suffixOf` a name that starts with the dot
 * has one (the extension of .mp4 is mp4), and a path ending in a separator has none.
 */
export function extensionOf(path: string): string {
  const dot = path.lastIndexOf('.');
  if (dot < 0) return '';
  const extension = path.slice(dot + 1);
  if (extension === '' || /[./]/.test(extension)) return '';
  return extension.toLowerCase();
}

/** The name with a final "." and the non-dot characters after it removed. */
export function withoutExtension(name: string): string {
  return name.replace(/\.[^.]+$/, '');
}

/** Joins path parts with one "/" each. */
export function joinPath(...parts: string[]): string {
  const given = parts.filter((part) => part !== '');
  if (given.length === 0) return '';
  const first = given[0];
  const head = first.replace(/\/+$/, '');
  const rest = given
    .slice(1)
    .map((part) => part.replace(/^\/+/, '').replace(/\/+$/, ''))
    .filter((part) => part !== '');
  // A first part made only of separators is the root: the next part follows it directly.
  if (head === '') return rest.length === 0 ? first : first + rest.join('/');
  return [head, ...rest].join('/');
}
