// Sizes and positions in logical (scaled) or physical (device) pixels; each serialises to the
// tagged form the commands take: {"Logical": {...}} or {"Physical": {...}}.

export class LogicalSize {
  constructor(width, height) {
    this.width = width;
    this.height = height;
  }
  toPhysical(scaleFactor) {
    return new PhysicalSize(Math.round(this.width * scaleFactor), Math.round(this.height * scaleFactor));
  }
  toJSON() {
    return { Logical: { width: this.width, height: this.height } };
  }
}

export class PhysicalSize {
  constructor(width, height) {
    this.width = width;
    this.height = height;
  }
  toLogical(scaleFactor) {
    return new LogicalSize(this.width / scaleFactor, this.height / scaleFactor);
  }
  toJSON() {
    return { Physical: { width: this.width, height: this.height } };
  }
}

export class LogicalPosition {
  constructor(x, y) {
    this.x = x;
    this.y = y;
  }
  toPhysical(scaleFactor) {
    return new PhysicalPosition(Math.round(this.x * scaleFactor), Math.round(this.y * scaleFactor));
  }
  toJSON() {
    return { Logical: { x: this.x, y: this.y } };
  }
}

export class PhysicalPosition {
  constructor(x, y) {
    this.x = x;
    this.y = y;
  }
  toLogical(scaleFactor) {
    return new LogicalPosition(this.x / scaleFactor, this.y / scaleFactor);
  }
  toJSON() {
    return { Physical: { x: this.x, y: this.y } };
  }
}
