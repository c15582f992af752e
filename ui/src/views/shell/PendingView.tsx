/** A view whose tool is not built yet: its heading alone. */
export function PendingView({ title }: { title: string }) {
  return (
    <div className="tool">
      <div className="tool-form">
        <h2>{title}</h2>
      </div>
    </div>
  );
}
