// The two charts of a run, drawn as SVG: the summary of both criteria against
// their boundaries (the average word length against 6.0, the weak and strong
// group shares and their difference against 0) and the style profile along
// the text. The colours are the Okabe–Ito ones the desktop's windows use, which
// stay apart for every kind of colour blindness.
const SVG = 'http://www.w3.org/2000/svg';
export const BLUE = '#0072B2';
export const ORANGE = '#E69F00';
const GREY = '#666';

function el(name, attrs = {}, text) {
  const e = document.createElementNS(SVG, name);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, String(v));
  if (text !== undefined) e.textContent = text;
  return e;
}

// Figures as the protocol writes them: a decimal comma.
export const figure = (v, digits = 4) => Number(v).toFixed(digits).replace('.', ',');

function note(container, text) {
  const p = document.createElement('p');
  p.className = 'note';
  p.textContent = text;
  container.replaceChildren(p);
}

// One row of the summary: a bar from the scale's zero to the value, the
// boundary as a dashed line, the value written beside the bar.
function barRow(svg, { y, label, value, min, max, boundary, colour, x0, width, labelGap = 0 }) {
  const scale = (v) => x0 + ((Math.min(Math.max(v, min), max) - min) / (max - min)) * width;
  svg.append(el('text', { x: 0, y: labelGap ? y - 5 : y + 13, class: 'chart-label' }, label));
  svg.append(el('rect', { x: x0, y, width, height: 18, class: 'chart-track' }));
  const from = scale(Math.max(min, Math.min(0, max)));
  const to = scale(value);
  svg.append(el('rect', { x: Math.min(from, to), y, width: Math.max(1, Math.abs(to - from)), height: 18, fill: colour }));
  if (boundary !== undefined) {
    const bx = scale(boundary);
    svg.append(el('line', { x1: bx, x2: bx, y1: y - 4, y2: y + 22, class: 'chart-boundary' }));
  }
  svg.append(el('text', { x: x0 + width + 8, y: y + 13, class: 'chart-value' }, figure(value)));
}

export function drawSummaryChart(container, r) {
  const m = r.metrics || {};
  if (!r.verdict && !(m.words > 0)) {
    note(container, 'Анализ остановился на проверке входных данных: критерии не посчитаны.');
    return;
  }
  // Drawn at the container's own width, so that the text keeps its size on
  // a phone; there the labels go above their bars.
  const width = Math.max(300, Math.min(640, container.clientWidth || 560));
  const narrow = width < 460;
  const x0 = narrow ? 0 : 215, barWidth = width - x0 - 70, rowGap = narrow ? 44 : 28, labelGap = narrow ? 18 : 0;
  const svg = el('svg', { width, viewBox: `0 0 ${width} ${narrow ? 300 : 206}`, role: 'img', class: 'summary-svg', 'aria-label': 'Сводка критериев' });
  let y = 14;
  svg.append(el('text', { x: 0, y, class: 'chart-title' }, narrow ? 'Средняя длина слова (граница 6,0)' : 'Первый критерий: средняя длина слова (граница 6,0)'));
  y += 10 + labelGap;
  const lengthMax = Math.max(10, Math.ceil(m.avg_word_length || 0));
  barRow(svg, { y, label: 'Средняя длина слова', value: m.avg_word_length || 0, min: 0, max: lengthMax, boundary: 6, colour: BLUE, x0, width: barWidth, labelGap });
  y += 52;
  svg.append(el('text', { x: 0, y, class: 'chart-title' }, narrow ? 'Доли словарных групп, %' : 'Второй критерий: доли словарных групп, %'));
  y += 10 + labelGap;
  const shares = [m.low_share || 0, m.high_share || 0, Math.abs(m.share_difference || 0)];
  const shareMax = Math.max(5, Math.ceil(Math.max(...shares)));
  barRow(svg, { y, label: 'Слабо полисемантизованные', value: m.low_share || 0, min: 0, max: shareMax, colour: BLUE, x0, width: barWidth, labelGap });
  y += rowGap;
  barRow(svg, { y, label: 'Сильно полисемантизованные', value: m.high_share || 0, min: 0, max: shareMax, colour: ORANGE, x0, width: barWidth, labelGap });
  y += rowGap;
  barRow(svg, {
    y, label: 'Разность (граница 0)', value: m.share_difference || 0, min: -shareMax, max: shareMax, boundary: 0,
    colour: (m.share_difference || 0) >= 0 ? BLUE : ORANGE, x0, width: barWidth, labelGap,
  });
  y += 40;
  const notes = narrow
    ? [`Слов ${m.words ?? 0}, знаков ${m.symbols ?? 0}.`, 'Пунктир — граница критерия: длина слова', 'выше 6,0 и разность выше 0 — признаки', 'формальных стилей.']
    : [`Слов ${m.words ?? 0}, знаков ${m.symbols ?? 0}. Пунктир — граница критерия:`, 'длина слова выше 6,0 и разность выше 0 — признаки формальных стилей.'];
  notes.forEach((line, i) => svg.append(el('text', { x: 0, y: y + 17 * i, class: 'chart-note' }, line)));
  y += 17 * (notes.length - 1);
  svg.setAttribute('viewBox', `0 0 ${width} ${y + 10}`);
  svg.setAttribute('height', String(y + 10));
  container.replaceChildren(svg);
}

export function drawProfileChart(container, r) {
  const profile = r.explain?.profile || [];
  if (profile.length < 2) {
    note(container, profile.length === 0
      ? 'Профиль строится для текстов длиннее 3000 слов: текст делится на окна по 1000 слов, каждое следующее сдвинуто на половину.'
      : 'В тексте одно окно профиля: смотрите сводку критериев.');
    return;
  }
  const W = Math.max(320, Math.min(1300, container.clientWidth || 1200)), H = W < 600 ? 220 : 250;
  const left = 40, right = 40, top = 16, bottom = 40;
  const plotW = W - left - right, plotH = H - top - bottom;
  const textEnd = Math.max(...profile.map((w) => w.end));
  const mid = (w) => (w.start + w.end) / 2;
  const lengths = profile.map((w) => w.avg_word_length);
  const diffs = profile.map((w) => w.share_difference);
  const lMin = Math.min(5, Math.floor(Math.min(...lengths))), lMax = Math.max(7, Math.ceil(Math.max(...lengths)));
  const dAbs = Math.max(2, Math.ceil(Math.max(...diffs.map(Math.abs))));
  const x = (pos) => left + (pos / textEnd) * plotW;
  const yL = (v) => top + plotH - ((v - lMin) / (lMax - lMin)) * plotH;
  const yD = (v) => top + plotH - ((v + dAbs) / (2 * dAbs)) * plotH;

  const svg = el('svg', { width: W, viewBox: `0 0 ${W} ${H}`, role: 'img', class: 'profile-svg', 'aria-label': 'Профиль стиля' });
  svg.append(el('rect', { x: left, y: top, width: plotW, height: plotH, class: 'chart-plot' }));
  for (let v = lMin; v <= lMax; ++v) {
    svg.append(el('text', { x: left - 6, y: yL(v) + 4, 'text-anchor': 'end', class: 'axis blue' }, String(v)));
  }
  for (const v of [-dAbs, 0, dAbs]) {
    svg.append(el('text', { x: W - right + 6, y: yD(v) + 4, class: 'axis orange' }, figure(v, 0)));
  }
  for (const p of [0, 25, 50, 75, 100]) {
    svg.append(el('text', { x: x((textEnd * p) / 100), y: H - bottom + 16, 'text-anchor': 'middle', class: 'axis' }, `${p} %`));
  }
  svg.append(el('text', { x: left + plotW / 2, y: H - 6, 'text-anchor': 'middle', class: 'axis' }, 'место в тексте'));
  svg.append(el('line', { x1: left, x2: left + plotW, y1: yL(6), y2: yL(6), stroke: BLUE, class: 'chart-dash' }));
  svg.append(el('line', { x1: left, x2: left + plotW, y1: yD(0), y2: yD(0), stroke: ORANGE, class: 'chart-dash' }));
  const path = (values, y) => profile.map((w, i) => `${i ? 'L' : 'M'}${x(mid(w)).toFixed(1)},${y(values[i]).toFixed(1)}`).join(' ');
  svg.append(el('path', { d: path(lengths, yL), stroke: BLUE, class: 'chart-line' }));
  svg.append(el('path', { d: path(diffs, yD), stroke: ORANGE, class: 'chart-line' }));
  profile.forEach((w, i) => {
    const tip = `знаки ${w.start + 1}–${w.end}: средняя длина слова ${figure(w.avg_word_length)}, разность долей ${figure(w.share_difference)} %`;
    const dot = el('circle', { cx: x(mid(w)), cy: yL(lengths[i]), r: 3, fill: BLUE });
    dot.append(el('title', {}, tip));
    const dot2 = el('circle', { cx: x(mid(w)), cy: yD(diffs[i]), r: 3, fill: ORANGE });
    dot2.append(el('title', {}, tip));
    svg.append(dot, dot2);
  });
  const legend = document.createElement('p');
  legend.className = 'chart-legend';
  legend.innerHTML = '';
  const item = (cls, text) => {
    const span = document.createElement('span');
    span.className = cls;
    span.textContent = text;
    return span;
  };
  legend.append(
    item('key blue', 'средняя длина слова окна (левая шкала, граница 6,0)'),
    item('key orange', 'разность долей групп окна, % (правая шкала, граница 0)'),
  );
  container.replaceChildren(svg, legend);
}
