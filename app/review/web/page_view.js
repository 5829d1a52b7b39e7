'use strict';
// The page at full resolution with its outlines: corners dragged, outlines
// added, deleted and turned, the edge of a white-bordered print chosen.

const ZOOM_STEP = 1.25;       // each zoom in or out
const HANDLE_RADIUS_PX = 7;   // corner handles, in screen pixels
const NEW_OUTLINE_SHARE = 0.3; // a new outline's size as a share of the page

const pageView = {
  index: -1,
  zoom: 1,
  selected: -1,
  drag: null, // {photo, corner, pointerId}

  page() { return app.pages[this.index]; },

  wire() {
    $('zoom-in').addEventListener('click', () => this.setZoom(this.zoom * ZOOM_STEP));
    $('zoom-out').addEventListener('click', () => this.setZoom(this.zoom / ZOOM_STEP));
    $('zoom-fit').addEventListener('click', () => this.setZoom(this.fitZoom()));
    $('zoom-full').addEventListener('click', () => this.setZoom(1));
    $('add').addEventListener('click', () => this.addOutline());
    $('delete').addEventListener('click', () => this.deleteSelected());
    $('rotate').addEventListener('click', () => this.rotateSelected());
    $('edge').addEventListener('change', event => this.setEdge(event.target.value));
    $('revert').addEventListener('click', () => this.revert());
    $('page-image').addEventListener('error', () => {
      setStatus(`Page ${this.index + 1} cannot be shown: is ${this.page().file} still there?`, true);
    });
    const overlay = $('overlay');
    overlay.addEventListener('pointermove', event => this.onDrag(event));
    overlay.addEventListener('pointerup', () => { this.drag = null; });
    overlay.addEventListener('pointercancel', () => { this.drag = null; });
    $('stage-wrap').addEventListener('wheel', event => {
      if (!event.ctrlKey) return;
      event.preventDefault();
      this.setZoom(this.zoom * (event.deltaY < 0 ? ZOOM_STEP : 1 / ZOOM_STEP));
    }, { passive: false });
  },

  show(index) {
    const changedPage = index !== this.index;
    this.index = index;
    const page = this.page();
    // The title first: it may wrap the toolbar, which changes the room to fit.
    const flags = flagsOf(page);
    $('page-title').textContent = `Page ${index + 1} of ${app.pages.length}: ${page.file}` +
        (flags.length ? ' (' + flags.join(', ') + ')' : '');
    if (changedPage) {
      this.selected = printsOf(index).length > 0 ? 0 : -1;
      $('page-image').src = withToken('/api/page/' + index);
      $('overlay').setAttribute('viewBox', `0 0 ${page.width} ${page.height}`);
      this.setZoom(this.fitZoom());
    }
    this.render();
  },

  fitZoom() {
    const wrap = $('stage-wrap');
    const page = this.page();
    if (!page || page.width <= 0) return 1;
    const margin = 32;
    return Math.min((wrap.clientWidth - margin) / page.width,
                    (wrap.clientHeight - margin) / page.height);
  },

  setZoom(zoom) {
    const page = this.page();
    this.zoom = Math.max(0.02, Math.min(8, zoom));
    $('stage').style.width = Math.round(page.width * this.zoom) + 'px';
    $('stage').style.height = Math.round(page.height * this.zoom) + 'px';
    this.render();
  },

  // The prints being edited: copied into the unsaved edits on the first change.
  editable() {
    if (!app.edits.has(this.index)) {
      const copy = printsOf(this.index).map(p => ({
        corners: p.corners.map(c => [c[0], c[1]]), edge: p.edge || 'outer', rotate: p.rotate || 0,
      }));
      app.edits.set(this.index, copy);
    }
    return app.edits.get(this.index);
  },

  render() {
    const overlay = $('overlay');
    overlay.replaceChildren();
    const page = this.page();
    const radius = HANDLE_RADIUS_PX / this.zoom;
    const size = Math.max(page.width, page.height) / 30;
    printsOf(this.index).forEach((photo, k) => {
      const group = drawOutline(overlay, photo, k + 1, size);
      if (k === this.selected) group.classList.add('selected');
      group.querySelector('polygon').addEventListener('pointerdown', () => {
        this.selected = k;
        this.render();
      });
      photo.corners.forEach(([x, y], c) => {
        const handle = svgElement('circle', { cx: x, cy: y, r: radius });
        handle.classList.add('handle');
        if (c === 0) handle.classList.add('first');
        handle.dataset.photo = k;
        handle.dataset.corner = c;
        handle.addEventListener('pointerdown', event => this.startDrag(event, k, c));
        group.appendChild(handle);
      });
    });
    const selected = printsOf(this.index)[this.selected];
    $('delete').disabled = !selected;
    $('rotate').disabled = !selected;
    $('edge').disabled = !selected;
    $('edge').value = selected ? selected.edge || 'outer' : 'outer';
    $('revert').disabled = !app.edits.has(this.index);
    updateSummary();
  },

  startDrag(event, photo, corner) {
    event.preventDefault();
    event.stopPropagation();
    this.selected = photo;
    this.drag = { photo, corner };
    $('overlay').setPointerCapture(event.pointerId);
  },

  onDrag(event) {
    if (!this.drag) return;
    const page = this.page();
    const box = $('overlay').getBoundingClientRect();
    const x = (event.clientX - box.left) / this.zoom;
    const y = (event.clientY - box.top) / this.zoom;
    const photos = this.editable();
    photos[this.drag.photo].corners[this.drag.corner] = [
      Math.max(0, Math.min(page.width - 1, x)), Math.max(0, Math.min(page.height - 1, y)),
    ];
    this.render();
  },

  addOutline() {
    const page = this.page();
    const w = page.width * NEW_OUTLINE_SHARE, h = page.height * NEW_OUTLINE_SHARE;
    const x = (page.width - w) / 2, y = (page.height - h) / 2;
    const photos = this.editable();
    photos.push({ corners: [[x, y], [x + w, y], [x + w, y + h], [x, y + h]],
                  edge: 'outer', rotate: 0 });
    this.selected = photos.length - 1;
    this.render();
  },

  deleteSelected() {
    if (this.selected < 0) return;
    const photos = this.editable();
    photos.splice(this.selected, 1);
    this.selected = Math.min(this.selected, photos.length - 1);
    this.render();
  },

  rotateSelected() {
    if (this.selected < 0) return;
    const photo = this.editable()[this.selected];
    photo.rotate = (photo.rotate + 90) % 360;
    this.render();
  },

  // The inner edge follows the picture the detector found inside a white
  // margin; without one the corners stay where they are.
  setEdge(edge) {
    if (this.selected < 0) return;
    const photo = this.editable()[this.selected];
    const detected = this.page().detected[this.selected];
    photo.edge = edge;
    if (detected && detected.picture) {
      const source = edge === 'inner' ? detected.picture : detected.corners;
      photo.corners = source.map(c => [c[0], c[1]]);
    } else if (edge === 'inner') {
      setStatus('No white margin was found on this print: drag the corners to the picture');
    }
    this.render();
  },

  revert() {
    app.edits.delete(this.index);
    this.render();
  },

  onKey(event) {
    const key = event.key;
    if (key === '+' || key === '=') this.setZoom(this.zoom * ZOOM_STEP);
    else if (key === '-') this.setZoom(this.zoom / ZOOM_STEP);
    else if (key === '0') this.setZoom(this.fitZoom());
    else if (key === '1') this.setZoom(1);
    else if (key === 'a' || key === 'A') this.addOutline();
    else if (key === 'Delete' || key === 'Backspace') this.deleteSelected();
    else if (key === 'r' || key === 'R') this.rotateSelected();
    else if (key === 'e' || key === 'E') {
      const photo = printsOf(this.index)[this.selected];
      if (photo) this.setEdge(photo.edge === 'inner' ? 'outer' : 'inner');
    } else if (key === 'Tab') {
      event.preventDefault();
      const count = printsOf(this.index).length;
      if (count > 0) this.selected = (this.selected + 1) % count;
      this.render();
    }
  },
};
