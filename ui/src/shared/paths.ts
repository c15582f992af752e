// Path helpers. Both the slash and the backslash count as separators when a path is taken apart.

const SEPARATORS = /[/\\]/;

function lastSeparator(path: string): number {
  return Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
}

/** The last non-empty piece of the path (the path itself when none), less `ending` if it ends so. */
export function fileName(path: string, ending?: string): string {
  const pieces = path.split(SEPARATORS).filter((piece) => piece !== '');
  let name = pieces.length > 0 ? pieces[pieces.length - 1] : path;
  if (ending && name.endsWith(ending)) name = name.slice(0, name.length - ending.length);
  return name;
}

/** The text before the last separator; the root for a file at the root; "." for a bare name. */
export function folderOf(path: string): string {
  const at = lastSeparator(path);
  if (at < 0) return '.';
  if (at === 0) return path[0];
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
  if (extension === '' || /[./\\]/.test(extension)) return '';
  return extension.toLowerCase();
}

/** The name with a final "." and the non-dot characters after it removed. */
export function withoutExtension(name: string): string {
  return name.replace(/\.[^.]+$/, '');
}

function trimEnd(part: string): string {
  return part.replace(/[/\\]+$/, '');
}

function trimBoth(part: string): string {
  return part.replace(/^[/\\]+/, '').replace(/[/\\]+$/, '');
}

/**
 * Joins path parts with one separator each: the backslash when the first part holds one and no
 * slash, else the slash.
 */
export function joinPath(...parts: string[]): string {
  const given = parts.filter((part) => part !== '');
  if (given.length === 0) return '';
  const first = given[0];
  const separator = first.includes('\\') && !first.includes('/') ? '\\' : '/';
  const head = trimEnd(first);
  // A first part made only of separators is the root: the next part follows it directly.
  const root = head === '' ? first : null;
  const rest = given
    .slice(1)
    .map(trimBoth)
    .filter((part) => part !== '');
  if (root !== null) return rest.length === 0 ? root : root + rest.join(separator);
  return [head, ...rest].join(separator);
}
