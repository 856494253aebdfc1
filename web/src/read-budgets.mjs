// What reading one document may cost in the page: the budgets of the
// desktop's readers (documents/read_budgets.h), so that the page refuses what
// they refuse, with the same words, instead of running out of heap or never
// ending. A module of its own, so that the page can read them without the
// readers' packages.
export const READ_BUDGETS = Object.freeze({
  // The markup ("<") one parsed XML or HTML document may hold, counted
  // before the parser builds a node for each: xmldom's tree of 127 MiB of
  // <a/> took the tab's whole heap.
  markupMaxTags: 4000000,
  // Attributes of one start tag: no page needs more than a few dozen.
  htmlMaxAttributesPerTag: 1000,
  // Pages of a PDF read at most: a file that claims a million blank pages
  // would cost minutes of work for no text.
  pdfMaxPages: 20000,
  // pdf.js's work on one PDF, checked between its pages. Work inside one page
  // (forms drawing forms, nested deep) never returns to the checks: the page
  // ends its worker when a document's reading outlasts readSeconds.
  pdfSeconds: 60,
  readSeconds: 120,
});

// Why the page ended its worker after readSeconds of one document's reading.
export function readingOverrunReason(pdf, budgets = READ_BUDGETS) {
  return pdf
    ? `разбор PDF превысил бюджет работы (${budgets.readSeconds} с): такой документ не читается`
    : `чтение документа превысило бюджет работы (${budgets.readSeconds} с): такой документ не читается`;
}
