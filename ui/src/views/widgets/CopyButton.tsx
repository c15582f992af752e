import { useEffect, useState, type MouseEvent } from 'react';

/** How long the button says "Copiato" after a copy. */
const CONFIRM_MS = 1500;

/**
 * A small link that puts the whole text on the clipboard: for a message whose line shows only its
 * end, cut to the width of a row. The click stays with the button (a row around it keeps its
 * selection).
 */
export function CopyButton({ text }: { text: string }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return undefined;
    const timer = setTimeout(() => setCopied(false), CONFIRM_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  const copy = (event: MouseEvent) => {
    event.stopPropagation();
    navigator.clipboard.writeText(text).then(
      () => setCopied(true),
      () => undefined,
    );
  };
  return (
    <button type="button" className="link copy" title="Copia il messaggio completo" onClick={copy}>
      {copied ? 'Copiato' : 'Copia'}
    </button>
  );
}
