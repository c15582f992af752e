import { describe, expect, it } from 'vitest';
import { fieldValuesToDraw, type AnnotationData } from './unseen_annotations';

const text = (value: unknown, more: Partial<AnnotationData> = {}): AnnotationData =>
  ({ id: '5R', subtype: 'Widget', fieldType: 'Tx', fieldValue: value, hasAppearance: false, annotationFlags: 4, ...more });
const box = (value: string, more: Partial<AnnotationData> = {}): AnnotationData =>
  ({ id: '6R', subtype: 'Widget', fieldType: 'Btn', checkBox: true, fieldName: 'consenso', fieldValue: value, hasAppearance: false, ...more });
const note = (contents: string, more: Partial<AnnotationData> = {}): AnnotationData =>
  ({ id: '7R', subtype: 'FreeText', contentsObj: { str: contents }, hasAppearance: false, ...more });

const BOX = 'la casella "consenso" del modulo è segnata ma non ha un aspetto da disegnare';
const NOTE = 'una nota di testo (FreeText) non ha un aspetto da disegnare';

describe('fieldValuesToDraw', () => {
  it.each<[string, AnnotationData[], [string, unknown][], string | null]>([
    ['a text field without its look gets its value drawn', [text('Mario Rossi')], [['5R', { value: 'Mario Rossi' }]], null],
    ['a drop-down choice too, with its list of values', [text(['Due'], { fieldType: 'Ch' })], [['5R', { value: ['Due'] }]], null],
    ['a field with its own look is drawn from it', [text('Mario Rossi', { hasAppearance: true })], [], null],
    ['an empty field has nothing to draw', [text(''), text('  '), text([])], [], null],
    ['a hidden or not viewed field is not drawn', [text('x', { annotationFlags: 2 }), text('x', { annotationFlags: 32 })], [], null],
    ['a marked check box without its look cannot be drawn', [box('Yes')], [], BOX],
    ['nor can a radio button', [box('Uno', { checkBox: false, radioButton: true })], [], BOX],
    ['an unmarked one shows nothing', [box('Off'), box('')], [], null],
    ['a FreeText note without its look cannot be drawn', [note('Nota a margine')], [], NOTE],
    ['one with its look, an empty or a hidden one are fine', [note('a', { hasAppearance: true }), note(''), note('a', { annotationFlags: 2 })], [], null],
    ['the first thing left out is named; the fields are still readied', [note('a'), text('b'), box('Yes')], [['5R', { value: 'b' }]], NOTE],
    ['a push button or a signature has no value to draw', [box('x', { checkBox: false }), text('x', { fieldType: 'Sig' })], [], null],
  ])('%s', (_, annotations, values, leftOut) => {
    const found = fieldValuesToDraw(annotations);
    expect([...found.values]).toEqual(values);
    expect(found.leftOut).toBe(leftOut);
  });
});
