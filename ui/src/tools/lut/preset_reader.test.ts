import { describe, expect, it } from 'vitest';
import { parsePreset } from './preset_reader';

const xmp = (description: string, body = '') => `<x:xmpmeta xmlns:x="adobe:ns:meta/">
 <rdf:RDF xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">
  <rdf:Description rdf:about="" xmlns:crs="http://ns.adobe.com/camera-raw-settings/1.0/"
   ${description}>
   ${body}
  </rdf:Description>
 </rdf:RDF>
</x:xmpmeta>`;

const lrtemplate = (settings: string, title = 'title = ZSTR "$$$/Presets/Kodak=Kodak Gold",') => `s = {
	id = "A1B2",
	internalName = "Interno",
	${title}
	type = "Develop",
	value = {
		settings = {
${settings}
		},
		uuid = "A1B2",
	},
	version = 0,
}
`;

const curve = (points: string) => `<rdf:Seq>${points
  .split(';')
  .map((point) => `<rdf:li>${point}</rdf:li>`)
  .join('\n')}</rdf:Seq>`;

describe('.xmp presets', () => {
  it.each([
    ['attribute with a plus sign', 'crs:Exposure2012="+0.50"', '', 'Exposure2012', 0.5],
    ['negative attribute', 'crs:Contrast2012="-25"', '', 'Contrast2012', -25],
    ['text attribute', 'crs:WhiteBalance="As Shot"', '', 'WhiteBalance', 'As Shot'],
    ['boolean text', 'crs:ConvertToGrayscale="True"', '', 'ConvertToGrayscale', 'True'],
    ['HSL band', 'crs:HueAdjustmentAqua="-12"', '', 'HueAdjustmentAqua', -12],
    ['split toning', 'crs:SplitToningShadowHue="215"', '', 'SplitToningShadowHue', 215],
    ['element with plain text', '', '<crs:Saturation>+15</crs:Saturation>', 'Saturation', 15],
    [
      'element replaces attribute',
      'crs:Vibrance="10"',
      '<crs:Vibrance>20</crs:Vibrance>',
      'Vibrance',
      20,
    ],
    ['unreadable number stays text', 'crs:Exposure2012="molto"', '', 'Exposure2012', 'molto'],
    ['infinite number stays text', 'crs:Exposure2012="1e999"', '', 'Exposure2012', '1e999'],
    ['hexadecimal stays text', 'crs:Exposure2012="0x10"', '', 'Exposure2012', '0x10'],
    [
      'tone curve points, blanks around numbers and comma',
      '',
      `<crs:ToneCurvePV2012>${curve('0, 20; 128 ,128 ;255,  255')}</crs:ToneCurvePV2012>`,
      'ToneCurvePV2012',
      [
        [0, 20],
        [128, 128],
        [255, 255],
      ],
    ],
    [
      'channel curve',
      '',
      `<crs:ToneCurvePV2012Red>${curve('0, 0; 64.5, 80')}</crs:ToneCurvePV2012Red>`,
      'ToneCurvePV2012Red',
      [
        [0, 0],
        [64.5, 80],
      ],
    ],
  ])('%s', (_, attributes, body, key, expected) => {
    const { values } = parsePreset(xmp(attributes, body), 'p.xmp');
    expect(values.get(key)).toEqual(expected);
  });

  it('sets no curve without points, and reads no nested mask', () => {
    const body =
      `<crs:ToneCurvePV2012Blue>${curve('a, b')}</crs:ToneCurvePV2012Blue>` +
      '<crs:MaskGroupBasedCorrections><rdf:Seq><rdf:li><rdf:Description crs:What="Correction"/>' +
      '</rdf:li></rdf:Seq></crs:MaskGroupBasedCorrections>';
    const { values } = parsePreset(xmp('', body), 'p.xmp');
    expect(values.has('ToneCurvePV2012Blue')).toBe(false);
    expect(values.has('MaskGroupBasedCorrections')).toBe(false);
  });

  it('takes the name from crs:Name, entities decoded once, else the file name', () => {
    const named = xmp(
      '',
      '<crs:Name><rdf:Alt><rdf:li xml:lang="x-default"> Film &amp;amp; &quot;Luce&quot; </rdf:li></rdf:Alt></crs:Name>',
    );
    expect(parsePreset(named, 'x.xmp').name).toBe('Film &amp; "Luce"');
    expect(parsePreset(xmp('crs:Exposure2012="1"'), 'Caldo.XMP').name).toBe('Caldo');
  });
});

describe('.lrtemplate presets', () => {
  it('reads numbers, texts and booleans of the settings table, and the title', () => {
    const { name, values } = parsePreset(
      lrtemplate(`			Exposure2012 = 0.35,
			Contrast2012 = -12,
			WhiteBalance = "Custom",
			ConvertToGrayscale = true,
			EnableGrayscaleMix = false,
			Temperature = 5500,
			LastEntry = 3`),
      'k.lrtemplate',
    );
    expect(name).toBe('Kodak Gold');
    expect(Object.fromEntries(values)).toMatchObject({
      Exposure2012: 0.35,
      Contrast2012: -12,
      WhiteBalance: 'Custom',
      ConvertToGrayscale: 'True',
      EnableGrayscaleMix: 'False',
      Temperature: 5500,
    });
    // The last entry of a table has no comma after it.
    expect(values.has('LastEntry')).toBe(false);
  });

  it('reads tone curves in pairs; a trailing comma changes nothing', () => {
    const withComma = parsePreset(
      lrtemplate('			ToneCurvePV2012 = {\n0,\n20,\n255,\n255,\n},\n'),
      'a.lrtemplate',
    );
    const without = parsePreset(lrtemplate('			ToneCurvePV2012 = { 0, 20, 255, 255 },\n'), 'a.lrtemplate');
    expect(withComma.values.get('ToneCurvePV2012')).toEqual([
      [0, 20],
      [255, 255],
    ]);
    expect(without.values.get('ToneCurvePV2012')).toEqual(withComma.values.get('ToneCurvePV2012'));
  });

  it('drops a table of fewer than four numbers and a trailing odd number', () => {
    const { values } = parsePreset(
      lrtemplate('ToneCurve = { 0, 0, 255 },\nToneCurvePV2012Red = { 0, 0, 128, 140, 255 },\n'),
      'b.lrtemplate',
    );
    expect(values.has('ToneCurve')).toBe(false);
    expect(values.get('ToneCurvePV2012Red')).toEqual([
      [0, 0],
      [128, 140],
    ]);
  });

  it('takes a plain title, and the file name without one', () => {
    expect(parsePreset(lrtemplate('Exposure2012 = 1,', 'title = "Semplice",'), 'x.lrtemplate').name).toBe(
      'Semplice',
    );
    expect(parsePreset(lrtemplate('Exposure2012 = 1,', ''), 'Vecchio.LrTemplate').name).toBe('Vecchio');
  });

  it('reads anything that is no preset as no settings', () => {
    const { name, values } = parsePreset('\u0000\u0001 niente { di } utile = "', 'rotto.lrtemplate');
    expect(name).toBe('rotto');
    expect(values.size).toBe(0);
  });
});

describe('outside input', () => {
  it('reads a large hostile text in time proportional to its length', () => {
    // Openings without closings, and long words without "=": patterns that would backtrack
    // over the rest of the text at every start.
    const hostile = 'crs:' + '<crs:ToneCurve1>'.repeat(50_000) + 'a'.repeat(500_000);
    const started = performance.now();
    parsePreset(hostile, 'h.xmp');
    parsePreset('settings = {' + 'x'.repeat(500_000) + ' = {'.repeat(50_000), 'h.lrtemplate');
    // Generous: a quadratic reading of these texts takes minutes.
    expect(performance.now() - started).toBeLessThan(20_000);
  });
});
