// The page-range text of the PDF export: "1-3, 5, 10-" and the like.

const RANGE = /^(\d*)-(\d*)$/;
const SINGLE = /^\d+$/;

/**
 * The pages, counted from 1, that the text picks out of a document of `pageCount` pages, in
 * ascending order and once each. A blank text picks every page; a piece that is neither a page
 * nor a range is ignored, and pages outside the document are dropped.
 */
export function parsePageRanges(text: string, pageCount: number): number[] {
  if (text.trim() === '') return pagesBetween(1, pageCount);
  const pages = new Set<number>();
  for (const piece of text.split(/[,;\s]+/)) {
    if (piece === '') continue;
    const range = RANGE.exec(piece);
    if (range) {
      const first = range[1] === '' ? 1 : Number(range[1]);
      const last = range[2] === '' ? pageCount : Number(range[2]);
      for (const page of pagesBetween(Math.max(1, first), Math.min(pageCount, last))) pages.add(page);
    } else if (SINGLE.test(piece)) {
      const page = Number(piece);
      if (page >= 1 && page <= pageCount) pages.add(page);
    }
  }
  return [...pages].sort((a, b) => a - b);
}

function pagesBetween(first: number, last: number): number[] {
  const pages: number[] = [];
  for (let page = first; page <= last; page++) pages.push(page);
  return pages;
}
