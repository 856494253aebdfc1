// A PDF's text layer as pdf.js reads it: the text runs of each page in
// drawing order and where a line ends, for the engine, which lays the lines
// out by the rules orna-cli's PDF reader applies to poppler's pages
// (documents/pdf_text.h). What stops the reading is given as the engine's
// code for it, and the engine words the message: 'locked', 'open', 'pages',
// 'time'. budgets: the engine's (facts.budgets: pdfMaxPages, pdfSeconds).
export async function readPdfLayer(bytes, pdfjs, budgets) {
  const deadline = performance.now() + budgets.pdfSeconds * 1000;
  let doc;
  try {
    doc = await pdfjs.getDocument({
      data: bytes,
      isEvalSupported: false,
      useSystemFonts: false,
      disableFontFace: true,
      stopAtErrors: false,
      verbosity: 0,
    }).promise;
  } catch (e) {
    return { refused: e && e.name === 'PasswordException' ? 'locked' : 'open' };
  }
  try {
    if (doc.numPages > budgets.pdfMaxPages) return { refused: 'pages' };
    const pages = [];
    for (let i = 1; i <= doc.numPages; ++i) {
      // Work inside one page never returns here: the page ends the worker
      // when a document's reading outlasts its budget (readSeconds).
      if (performance.now() > deadline) return { refused: 'time' };
      const page = await doc.getPage(i);
      const content = await page.getTextContent();
      const texts = [];
      const eols = [];
      for (const item of content.items) {
        if (typeof item.str !== 'string') continue;
        texts.push(item.str);
        eols.push(Boolean(item.hasEOL));
      }
      page.cleanup();
      pages.push({ texts, eols });
    }
    if (performance.now() > deadline) return { refused: 'time' };
    return { pages };
  } finally {
    doc.destroy();
  }
}
