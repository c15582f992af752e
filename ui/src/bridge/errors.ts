/** The error of work that its job's abort stopped. Tested by kind, never by its text. */
export class CancelError extends Error {
  constructor() {
    super('Annullato');
    this.name = 'CancelError';
  }
}

export function isCancelError(failure: unknown): failure is CancelError {
  return failure instanceof CancelError;
}

/** The text meant for the user: a text failure as it is, else its message, else its text form. */
export function errorText(failure: unknown): string {
  if (typeof failure === 'string') return failure;
  if (failure !== null && typeof failure === 'object' && 'message' in failure) {
    const message = (failure as { message: unknown }).message;
    if (typeof message === 'string') return message;
  }
  return String(failure);
}

/** The last non-empty line of an error text (what a status line shows). */
export function lastLine(text: string): string {
  const lines = text.split(/\r?\n/).filter((line) => line.trim() !== '');
  return lines.length > 0 ? lines[lines.length - 1] : text;
}

/** The text of a failure to make or write the file at `path`, naming the path once. */
export function failureAt(path: string, failure: unknown): string {
  const text = errorText(failure);
  return text.includes(path) ? text : `${path}: ${text}`;
}
