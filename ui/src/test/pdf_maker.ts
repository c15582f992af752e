// Small PDF files written at test time: pages of known size with a coloured block in the
// top-left quarter (the rest left unpainted) and a line of text in a standard font.

export interface TestPage {
  /** Size in points. */
  width: number;
  height: number;
  /** Colour of the top-left quarter, 0 to 1 per channel. */
  colour: [number, number, number];
  /** One line near the bottom-left corner. */
  text?: string;
  /** Lines of running text from the top, 14 points apart. */
  lines?: string[];
}

const escaped = (text: string) => text.replace(/[()\\]/g, '\\$&');

export interface PdfOptions {
  /** Adds a standard security handler whose passwords the empty one does not open. */
  encrypted?: boolean;
}

/** The bytes of a PDF with these pages. */
export function makePdf(pages: TestPage[], options: PdfOptions = {}): Uint8Array {
  const objects: string[] = [];
  const add = (body: string): number => objects.push(body);

  const catalog = add('');
  const tree = add('');
  const font = add('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>');
  const kids: number[] = [];
  for (const page of pages) {
    const [r, g, b] = page.colour;
    const quarter = `${r} ${g} ${b} rg 0 ${page.height / 2} ${page.width / 2} ${page.height / 2} re f`;
    const text = page.text ? `\nBT /F1 12 Tf 0 0 0 rg 20 20 Td (${escaped(page.text)}) Tj ET` : '';
    const lines = page.lines
      ? `\nBT /F1 11 Tf 0 0 0 rg 14 TL 50 ${page.height - 50} Td ` +
        page.lines.map((line) => `(${escaped(line)}) Tj T*`).join(' ') + ' ET'
      : '';
    const content = quarter + text + lines;
    const stream = add(`<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
    kids.push(
      add(
        `<< /Type /Page /Parent ${tree} 0 R /MediaBox [0 0 ${page.width} ${page.height}] ` +
          `/Resources << /Font << /F1 ${font} 0 R >> >> /Contents ${stream} 0 R >>`,
      ),
    );
  }
  objects[catalog - 1] = `<< /Type /Catalog /Pages ${tree} 0 R >>`;
  objects[tree - 1] =
    `<< /Type /Pages /Kids [${kids.map((kid) => `${kid} 0 R`).join(' ')}] /Count ${kids.length} >>`;
  let encrypt = '';
  if (options.encrypted) {
    const hex = (byte: number) => byte.toString(16).padStart(2, '0').repeat(32);
    const handler = add(`<< /Filter /Standard /V 1 /R 2 /O <${hex(0x5a)}> /U <${hex(0xa5)}> /P -44 >>`);
    encrypt = ` /Encrypt ${handler} 0 R /ID [<00112233445566778899aabbccddeeff> <00112233445566778899aabbccddeeff>]`;
  }

  let text = '%PDF-1.4\n';
  const offsets: number[] = [];
  objects.forEach((body, at) => {
    offsets.push(text.length);
    text += `${at + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = text.length;
  text += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) text += `${String(offset).padStart(10, '0')} 00000 n \n`;
  text += `trailer\n<< /Size ${objects.length + 1} /Root ${catalog} 0 R${encrypt} >>\nstartxref\n${xref}\n%%EOF\n`;
  return new TextEncoder().encode(text);
}
