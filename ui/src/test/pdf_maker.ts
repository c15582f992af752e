// Small PDF files written at test time: pages of known size with a coloured block in the
// top-left quarter (the rest left unpainted), a line of text in a standard font, and optionally
// images, runs of text in fonts the PDF names without embedding them, gradients, soft masks,
// blend modes, and form fields and notes that carry no appearance of their own.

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
  image?: TestImage;
  /** More images, each an XObject of its own, painted after `image`. */
  images?: TestImage[];
  runs?: TextRun[];
  /** Painted last, in order. */
  paints?: Paint[];
  /** Form fields and notes, none with an appearance stream: the reader makes their look. */
  annotations?: TestAnnotation[];
  /**
   * The image and the text drawn as a transparency group through a soft mask (a grey ramp) over
   * the whole page, as design tools write overlays: the renderer then draws on canvases of the
   * page's size besides its own.
   */
  overlay?: boolean;
}

/** An image XObject painted over `at` ([x, y, width, height] in points from the bottom left). */
export interface TestImage {
  width: number;
  height: number;
  /** The stream's bytes, encoded as `filter` says (e.g. "JPXDecode", which needs no colour space). */
  bytes: Uint8Array;
  filter?: string;
  colourSpace?: string;
  /** An ICC profile of three channels for the image's colours, DeviceRGB its alternate. */
  iccProfile?: Uint8Array;
  at: [number, number, number, number];
  /** Another subtype than "Image", for an XObject the renderer cannot read. */
  subtype?: string;
}

type Rgb = [number, number, number];
type Rect = [number, number, number, number];

/**
 * Something painted over `at` ([x, y, width, height] in points from the bottom left):
 * - a gradient from `colours[0]` at y `from` to `colours[1]` at y `to` (an axial shading,
 *   extended beyond both ends);
 * - `image` through a soft mask of the luminosity of a gradient from black at y `from` (the
 *   image hidden) to white at y `to` (the image whole), or along x when `across`;
 * - a colour blended by "Multiply" (it darkens what is under it).
 */
export type Paint =
  | { kind: 'gradient'; at: Rect; from: number; to: number; colours: [Rgb, Rgb] }
  | { kind: 'masked image'; image: TestImage; from: number; to: number; across?: boolean }
  | { kind: 'multiply'; at: Rect; colour: Rgb };

/**
 * A form field or a note without an appearance stream, over `at`: a text field, a drop-down
 * choice, a check box holding its value, or a FreeText note showing `value`. `hidden` sets the
 * Hidden flag. The fields use the form's Helvetica.
 */
export interface TestAnnotation {
  kind: 'text' | 'choice' | 'check box' | 'free text';
  at: Rect;
  value: string;
  options?: string[];
  hidden?: boolean;
}

/**
 * Fonts the PDF names and does not embed: three of the standard 14, and a Japanese font read
 * through the predefined CMap "90ms-RKSJ-H" (its run's text is Shift-JIS bytes in hex).
 */
export type TestFont = 'Helvetica' | 'Courier' | 'Times-Roman' | 'Japanese';

/** One line of text at (x, y) points from the bottom left, in black. */
export interface TextRun {
  font: TestFont;
  size: number;
  x: number;
  y: number;
  text: string;
}

const escaped = (text: string) => text.replace(/[()\\]/g, '\\$&');

export interface PdfOptions {
  /** Adds a standard security handler whose passwords the empty one does not open. */
  encrypted?: boolean;
}

type PdfObject = string | { dict: string; stream: Uint8Array };

const FONTS: TestFont[] = ['Helvetica', 'Courier', 'Times-Roman', 'Japanese'];

function fontObject(font: TestFont): string {
  if (font !== 'Japanese') return `<< /Type /Font /Subtype /Type1 /BaseFont /${font} >>`;
  return (
    '<< /Type /Font /Subtype /Type0 /BaseFont /HeiseiMin-W3 /Encoding /90ms-RKSJ-H /DescendantFonts [' +
    '<< /Type /Font /Subtype /CIDFontType0 /BaseFont /HeiseiMin-W3 /DW 1000 ' +
    '/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 2 >> ' +
    '/FontDescriptor << /Type /FontDescriptor /FontName /HeiseiMin-W3 /Flags 6 ' +
    '/FontBBox [-123 -257 1001 910] /ItalicAngle 0 /Ascent 723 /Descent -241 /CapHeight 709 /StemV 69 >> ' +
    '>> ] >>'
  );
}

function imageObject(add: (body: PdfObject) => number, image: TestImage): number {
  const { width, height, bytes, filter, colourSpace, iccProfile, subtype = 'Image' } = image;
  const profile = iccProfile && add({ dict: '/N 3 /Alternate /DeviceRGB', stream: iccProfile });
  return add({
    dict:
      `/Type /XObject /Subtype /${subtype} /Width ${width} /Height ${height} /BitsPerComponent 8` +
      (filter ? ` /Filter /${filter}` : '') +
      (colourSpace ? ` /ColorSpace /${colourSpace}` : '') +
      (profile ? ` /ColorSpace [/ICCBased ${profile} 0 R]` : ''),
    stream: bytes,
  });
}

/** An axial shading along `coords` [x0 y0 x1 y1] from one colour to the other, extended. */
function axial(coords: number[], [from, to]: [Rgb, Rgb], space = 'DeviceRGB'): string {
  const channels = space === 'DeviceGray' ? 1 : 3;
  return (
    `<< /ShadingType 2 /ColorSpace /${space} /Coords [${coords.join(' ')}] /Extend [true true] ` +
    `/Function << /FunctionType 2 /Domain [0 1] /N 1 /C0 [${from.slice(0, channels).join(' ')}] ` +
    `/C1 [${to.slice(0, channels).join(' ')}] >> >>`
  );
}

/** The dictionary of an annotation without /AP, on the page of that object number; fields get `name`. */
function annotationObject({ kind, at, value, options, hidden }: TestAnnotation, page: number, name: string): string {
  const rect = `/Rect [${at[0]} ${at[1]} ${at[0] + at[2]} ${at[1] + at[3]}] /F ${hidden ? 6 : 4} /P ${page} 0 R`;
  const text = `(${escaped(value)})`;
  switch (kind) {
    case 'text':
      return `<< /Type /Annot /Subtype /Widget /FT /Tx /T (${name}) /V ${text} /DA (/Helv 14 Tf 0 g) ${rect} >>`;
    case 'choice': {
      const list = (options ?? [value]).map((option) => `(${escaped(option)})`).join(' ');
      return `<< /Type /Annot /Subtype /Widget /FT /Ch /Ff 131072 /T (${name}) /Opt [${list}] /V ${text} /DA (/Helv 14 Tf 0 g) ${rect} >>`;
    }
    case 'check box':
      return `<< /Type /Annot /Subtype /Widget /FT /Btn /T (${name}) /V /${value} /AS /${value} /DA (/Helv 14 Tf 0 g) ${rect} >>`;
    case 'free text':
      return `<< /Type /Annot /Subtype /FreeText /Contents ${text} /DA (/Helv 14 Tf 1 0 0 rg) ${rect} >>`;
  }
}

/** The bytes of a PDF with these pages. */
export function makePdf(pages: TestPage[], options: PdfOptions = {}): Uint8Array {
  const objects: PdfObject[] = [];
  const add = (body: PdfObject): number => objects.push(body);

  const catalog = add('');
  const tree = add('');
  const fields: number[] = [];
  let formFont = 0;
  const fonts = FONTS.map((font) => add(fontObject(font)));
  const fontResources = fonts.map((object, at) => `/F${at + 1} ${object} 0 R`).join(' ');
  const kids: number[] = [];
  for (const page of pages) {
    const [r, g, b] = page.colour;
    const block = `${r} ${g} ${b} rg 0 ${page.height / 2} ${page.width / 2} ${page.height / 2} re f`;
    let content = page.overlay ? '' : block;
    let xObjects = '';
    const images = [...(page.image ? [page.image] : []), ...(page.images ?? [])];
    const names: string[] = [];
    images.forEach((image, at) => {
      names.push(`/Im${at + 1} ${imageObject(add, image)} 0 R`);
      const [x, y, w, h] = image.at;
      content += `\nq ${w} 0 0 ${h} ${x} ${y} cm /Im${at + 1} Do Q`;
    });
    const shadings: string[] = [];
    const states: string[] = [];
    (page.paints ?? []).forEach((paint, at) => {
      const name = `P${at + 1}`;
      if (paint.kind === 'gradient') {
        const [x, y, w, h] = paint.at;
        shadings.push(`/${name} ${axial([0, paint.from, 0, paint.to], paint.colours)}`);
        content += `\nq ${x} ${y} ${w} ${h} re W n /${name} sh Q`;
      } else if (paint.kind === 'multiply') {
        const [x, y, w, h] = paint.at;
        states.push(`/${name} << /BM /Multiply >>`);
        content += `\nq /${name} gs ${paint.colour.join(' ')} rg ${x} ${y} ${w} ${h} re f Q`;
      } else {
        const { image, from, to, across } = paint;
        const [x, y, w, h] = image.at;
        const coords = across ? [from, 0, to, 0] : [0, from, 0, to];
        const mask = add({
          dict:
            `/Type /XObject /Subtype /Form /BBox [0 0 ${page.width} ${page.height}] ` +
            `/Group << /S /Transparency /CS /DeviceGray >> ` +
            `/Resources << /Shading << /S1 ${axial(coords, [[0, 0, 0], [1, 1, 1]], 'DeviceGray')} >> >>`,
          stream: new TextEncoder().encode('/S1 sh'),
        });
        states.push(`/${name} << /SMask << /Type /Mask /S /Luminosity /G ${mask} 0 R >> >>`);
        names.push(`/${name} ${imageObject(add, image)} 0 R`);
        content += `\nq /${name} gs ${w} 0 0 ${h} ${x} ${y} cm /${name} Do Q`;
      }
    });
    if (names.length > 0) xObjects = ` /XObject << ${names.join(' ')} >>`;
    if (page.text) content += `\nBT /F1 12 Tf 0 0 0 rg 20 20 Td (${escaped(page.text)}) Tj ET`;
    if (page.lines) {
      content +=
        `\nBT /F1 11 Tf 0 0 0 rg 14 TL 50 ${page.height - 50} Td ` +
        page.lines.map((line) => `(${escaped(line)}) Tj T*`).join(' ') +
        ' ET';
    }
    for (const run of page.runs ?? []) {
      const shown = run.font === 'Japanese' ? `<${run.text}>` : `(${escaped(run.text)})`;
      content += `\nBT /F${FONTS.indexOf(run.font) + 1} ${run.size} Tf 0 0 0 rg ${run.x} ${run.y} Td ${shown} Tj ET`;
    }
    let resources =
      `<< /Font << ${fontResources} >>${xObjects}` +
      (shadings.length > 0 ? ` /Shading << ${shadings.join(' ')} >>` : '') +
      (states.length > 0 ? ` /ExtGState << ${states.join(' ')} >>` : '') +
      ' >>';
    const pageObject = add('');
    const annotations = (page.annotations ?? []).map((annotation) => {
      formFont ||= add('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>');
      const object = add(annotationObject(annotation, pageObject, `campo${fields.length + 1}`));
      if (annotation.kind !== 'free text') fields.push(object);
      return object;
    });
    if (page.overlay) {
      const { width, height } = page;
      const form = (group: string, body: string, formResources = '') =>
        add({
          dict:
            `/Type /XObject /Subtype /Form /BBox [0 0 ${width} ${height}] ` +
            `/Group << /S /Transparency /CS /${group} /I true >>${formResources}`,
          stream: new TextEncoder().encode(body),
        });
      const steps = 16;
      const ramp = Array.from({ length: steps }, (_, at) =>
        `${(at + 1) / steps} g 0 ${(at * height) / steps} ${width} ${height / steps} re f`).join('\n');
      const mask = form('DeviceGray', ramp);
      const group = form('DeviceRGB', content, ` /Resources ${resources}`);
      resources =
        `<< /XObject << /Fx1 ${group} 0 R >> /ExtGState << /GS1 << /ca 0.8 ` +
        `/SMask << /Type /Mask /S /Luminosity /G ${mask} 0 R >> >> >> >>`;
      content = `${block}\nq /GS1 gs /Fx1 Do Q`;
    }
    const stream = add({ dict: '', stream: new TextEncoder().encode(content) });
    const annots = annotations.length > 0 ? ` /Annots [${annotations.map((n) => `${n} 0 R`).join(' ')}]` : '';
    objects[pageObject - 1] =
      `<< /Type /Page /Parent ${tree} 0 R /MediaBox [0 0 ${page.width} ${page.height}] ` +
      `/Resources ${resources} /Contents ${stream} 0 R${annots} >>`;
    kids.push(pageObject);
  }
  const form = formFont
    ? ` /AcroForm << /Fields [${fields.map((n) => `${n} 0 R`).join(' ')}] /DA (/Helv 0 Tf 0 g) ` +
      `/DR << /Font << /Helv ${formFont} 0 R >> >> >>`
    : '';
  objects[catalog - 1] = `<< /Type /Catalog /Pages ${tree} 0 R${form} >>`;
  objects[tree - 1] =
    `<< /Type /Pages /Kids [${kids.map((kid) => `${kid} 0 R`).join(' ')}] /Count ${kids.length} >>`;
  let encrypt = '';
  if (options.encrypted) {
    const hex = (byte: number) => byte.toString(16).padStart(2, '0').repeat(32);
    const handler = add(`<< /Filter /Standard /V 1 /R 2 /O <${hex(0x5a)}> /U <${hex(0xa5)}> /P -44 >>`);
    encrypt = ` /Encrypt ${handler} 0 R /ID [<00112233445566778899aabbccddeeff> <00112233445566778899aabbccddeeff>]`;
  }

  const chunks: Uint8Array[] = [];
  let length = 0;
  const write = (part: string | Uint8Array) => {
    const bytes = typeof part === 'string' ? new TextEncoder().encode(part) : part;
    chunks.push(bytes);
    length += bytes.length;
  };
  write('%PDF-1.5\n');
  const offsets: number[] = [];
  objects.forEach((body, at) => {
    offsets.push(length);
    write(`${at + 1} 0 obj\n`);
    if (typeof body === 'string') {
      write(body);
    } else {
      write(`<< ${body.dict} /Length ${body.stream.length} >>\nstream\n`);
      write(body.stream);
      write('\nendstream');
    }
    write('\nendobj\n');
  });
  const xref = length;
  let table = `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) table += `${String(offset).padStart(10, '0')} 00000 n \n`;
  table += `trailer\n<< /Size ${objects.length + 1} /Root ${catalog} 0 R${encrypt} >>\nstartxref\n${xref}\n%%EOF\n`;
  write(table);
  const pdf = new Uint8Array(length);
  let at = 0;
  for (const chunk of chunks) {
    pdf.set(chunk, at);
    at += chunk.length;
  }
  return pdf;
}
