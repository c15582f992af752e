import type { ReactNode } from 'react';

export function Section({
  title,
  right,
  children,
}: {
  title: string;
  right?: ReactNode;
  children: ReactNode;
}) {
  return (
    <section className="section">
      <div className="section-head">
        <h4>{title}</h4>
        {right ?? null}
      </div>
      {children}
    </section>
  );
}
