// Form fields and notes whose look the PDF leaves to the reader (no appearance stream), as filled
// forms often do. pdf.js draws a text or choice field without one only from a value in its
// annotation storage: the field's own value is put there. A FreeText note without one it draws
// only with an OffscreenCanvas in its worker, which ours is not given (images stay pixels, see
// pdf_document.ts), and a check box or radio button without one it never draws: such a page fails
// rather than come out without them.

/** What pdf.js tells of an annotation (`getAnnotations`), as far as it matters here. */
export interface AnnotationData {
  id: string;
  subtype?: string;
  annotationFlags?: number;
  hasAppearance?: boolean;
  fieldType?: string;
  fieldName?: string;
  fieldValue?: unknown;
  checkBox?: boolean;
  radioButton?: boolean;
  contentsObj?: { str?: string };
}

export interface FieldValues {
  /** Storage values, by annotation id, for fields pdf.js draws from them. */
  values: Map<string, { value: string | string[] }>;
  /** The first thing on the page that would be left out, in the user's words; or null. */
  leftOut: string | null;
}

const HIDDEN = 0x02;
const NO_VIEW = 0x20;

const shown = (annotation: AnnotationData) => ((annotation.annotationFlags ?? 0) & (HIDDEN | NO_VIEW)) === 0;

function hasText(value: unknown): boolean {
  return typeof value === 'string' ? value.trim() !== '' : Array.isArray(value) && value.some(hasText);
}

export function fieldValuesToDraw(annotations: readonly AnnotationData[]): FieldValues {
  const values: FieldValues['values'] = new Map();
  let leftOut: string | null = null;
  for (const annotation of annotations) {
    if (annotation.hasAppearance || !shown(annotation)) continue;
    const { fieldType, fieldValue } = annotation;
    if (annotation.subtype === 'Widget' && (fieldType === 'Tx' || fieldType === 'Ch') && hasText(fieldValue)) {
      values.set(annotation.id, { value: fieldValue as string | string[] });
    } else if (
      annotation.subtype === 'Widget' &&
      (annotation.checkBox || annotation.radioButton) &&
      hasText(fieldValue) &&
      fieldValue !== 'Off'
    ) {
      leftOut ??= `la casella "${annotation.fieldName ?? ''}" del modulo è segnata ma non ha un aspetto da disegnare`;
    } else if (annotation.subtype === 'FreeText' && hasText(annotation.contentsObj?.str)) {
      leftOut ??= 'una nota di testo (FreeText) non ha un aspetto da disegnare';
    }
  }
  return { values, leftOut };
}
