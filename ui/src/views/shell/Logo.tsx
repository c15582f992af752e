/** A beam entering a prism and leaving as five colours. */
export function Logo() {
  const beams: [number, number, string][] = [
    [86, 30, '#ff5f6d'],
    [87, 41, '#ffc371'],
    [88, 52, '#5ee7a0'],
    [87, 63, '#4facfe'],
    [86, 74, '#a66cff'],
  ];
  return (
    <svg className="logo" viewBox="0 0 100 100" width={30} height={30} aria-hidden="true">
      <rect width="100" height="100" rx="22" fill="#23252d" />
      <line x1="12" y1="52" x2="35" y2="52" stroke="#5eead4" strokeWidth="5" strokeLinecap="round" />
      <polygon
        points="50,26 70,66 30,66"
        fill="#2dd4bf2e"
        stroke="#ccfbf1"
        strokeWidth="4"
        strokeLinejoin="round"
      />
      {beams.map(([x, y, colour]) => (
        <line
          key={colour}
          x1="64"
          y1="53"
          x2={x}
          y2={y}
          stroke={colour}
          strokeWidth="4"
          strokeLinecap="round"
        />
      ))}
    </svg>
  );
}
