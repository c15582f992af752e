import type { ReactNode } from 'react';

/**
 * A labelled control; a click on the label reaches the control. A field holding a group of
 * controls (`group`) is a plain block instead, so a click on one control's text reaches only it.
 */
export function Field({
  label,
  hint,
  group = false,
  children,
}: {
  label: string;
  hint?: string;
  group?: boolean;
  children: ReactNode;
}) {
  const content = (
    <>
      <span className="field-label">{label}</span>
      {children}
      {hint ? <span className="hint">{hint}</span> : null}
    </>
  );
  if (group) {
    return (
      <div className="field" role="group" aria-label={label}>
        {content}
      </div>
    );
  }
  return <label className="field">{content}</label>;
}
